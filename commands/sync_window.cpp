#include "commands/sync_window.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "sync/sync_error.h"
#include "sync/sync_state.h"
#include "sync/url.h"

namespace tolvane {
namespace {

constexpr ControlSpec kSetupControls[] = {
    {ControlType::Bevel, "Bevel1", 8, 8, 449, 309},
    {ControlType::Label, "Label1", 16, 20, 0, 17, "Address:", kTextFont},
    {ControlType::Edit, "Address", 120, 16, 329, 21},
    {ControlType::Label, "Label2", 16, 48, 0, 17, "User:", kTextFont},
    {ControlType::Edit, "User", 120, 44, 329, 21},
    {ControlType::Label, "Label3", 16, 76, 0, 17, "Password:", kTextFont},
    {ControlType::Edit, "Password", 120, 72, 329, 21},
    {ControlType::CheckBox, "Remember", 120, 100, 329, 21, "Remember the password", kTextFont},
    {ControlType::Label, "Label4", 16, 132, 0, 17, "Address book:", kTextFont},
    {ControlType::List, "Books", 120, 130, 329, 97, "Address books", kTextFont},
    {ControlType::CheckBox, "AutoSync", 120, 236, 151, 21, "Sync by itself every", kTextFont},
    {ControlType::Edit, "Minutes", 274, 236, 49, 21},
    {ControlType::Label, "Label5", 330, 238, 0, 17, "minutes", kTextFont},
    {ControlType::Label, "Message", 16, 264, 433, 45, "", kTextFont},
    {ControlType::Button, "SpeedButton1", 72, 328, 145, 41, "Ok", kButtonFont, Glyph::Ok},
    {ControlType::Button, "SpeedButton2", 248, 328, 145, 41, "Cancel", kButtonFont, Glyph::Cancel},
};

// The automatic sync's interval the window takes: a whole number of minutes up to a week.
constexpr int kMostMinutes = 7 * 24 * 60;

constexpr ControlSpec kPasswordControls[] = {
    {ControlType::Bevel, "Bevel1", 8, 8, 393, 137},
    {ControlType::Label, "Question", 16, 16, 377, 34, "", kTextFont},
    {ControlType::Label, "Label1", 16, 60, 0, 17, "Password:", kTextFont},
    {ControlType::Edit, "Password", 104, 56, 289, 21},
    {ControlType::CheckBox, "Remember", 104, 84, 289, 21, "Remember the password", kTextFont},
    {ControlType::Label, "Message", 16, 110, 377, 30, "", kTextFont},
    {ControlType::Button, "SpeedButton1", 48, 156, 145, 41, "Ok", kButtonFont, Glyph::Ok},
    {ControlType::Button, "SpeedButton2", 216, 156, 145, 41, "Cancel", kButtonFont, Glyph::Cancel},
};

QLineEdit* PasswordField(QWidget* form) {
  auto* edit = Control<QLineEdit>(form, "Password");
  edit->setEchoMode(QLineEdit::Password);  // never shown, never kept in an undo history
  return edit;
}

QLabel* MessageLabel(QWidget* form) {
  auto* label = Control<QLabel>(form, "Message");
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // No accessible name of its own: a screen reader reads the text, told of each new one.
  return label;
}

}  // namespace

bool CloseOnEscape(QWidget* form, QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return false;
  event->accept();
  form->close();
  return true;
}

bool OkOnEnter(QWidget* form, QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) return false;
  event->accept();
  Control<QPushButton>(form, "SpeedButton1")->click();
  return true;
}

QString Sentence(const std::string& text) {
  QString s = QString::fromStdString(text);
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  if (!s.endsWith(u'.')) s += u'.';
  return s;
}

SyncSetupWindow::SyncSetupWindow(QWidget* owner, const SyncState* now)
    : ModalForm(owner, {now ? "sync5" : "sync1", now ? "Sync Settings" : "Sync Setup", 465, 377, {Face::SansSerif, 11}},
                kSetupControls),
      address_(Control<QLineEdit>(this, "Address")),
      user_(Control<QLineEdit>(this, "User")),
      password_(PasswordField(this)),
      minutes_(Control<QLineEdit>(this, "Minutes")),
      remember_(Control<QCheckBox>(this, "Remember")),
      autoSync_(Control<QCheckBox>(this, "AutoSync")),
      books_(Control<QListView>(this, "Books")),
      message_(MessageLabel(this)) {
  address_->setPlaceholderText(QStringLiteral("https://"));
  minutes_->setAccessibleName(QStringLiteral("Minutes between two syncs"));
  const int every = now && now->autoSyncMinutes > 0 ? now->autoSyncMinutes : kDefaultAutoSyncMinutes;
  minutes_->setText(QString::number(every));
  autoSync_->setChecked(!now || now->autoSyncMinutes > 0);
  minutes_->setEnabled(autoSync_->isChecked());
  connect(autoSync_, &QCheckBox::toggled, minutes_, &QWidget::setEnabled);
  if (now) {
    address_->setText(QString::fromStdString(now->book));
    user_->setText(QString::fromStdString(now->user));
  }
  books_->setModel(&model_);
  books_->setSelectionMode(QAbstractItemView::SingleSelection);
  books_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  books_->setEnabled(false);
  for (QLineEdit* edit : {address_, user_})  // another server, or another login: other books
    connect(edit, &QLineEdit::textEdited, this, [this] { SetBooks({}); });
  OnClick("SpeedButton1", &SyncSetupWindow::SpeedButton1Click);
  OnClick("SpeedButton2", &SyncSetupWindow::SpeedButton2Click);
  address_->setFocus();
}

std::string SyncSetupWindow::address() const { return address_->text().trimmed().toStdString(); }
std::string SyncSetupWindow::user() const { return user_->text().trimmed().toStdString(); }
std::string SyncSetupWindow::password() const { return password_->text().toStdString(); }
bool SyncSetupWindow::remember() const { return remember_->isChecked(); }

int SyncSetupWindow::minutes() const {
  if (!autoSync_->isChecked()) return 0;
  bool number = false;
  const int n = minutes_->text().trimmed().toInt(&number);
  return number && n >= 1 && n <= kMostMinutes ? n : -1;
}

bool SyncSetupWindow::SameBook(const SyncState& now) const {
  return address() == now.book && user() == now.user && book().empty();
}

std::string SyncSetupWindow::book() const {
  const QModelIndexList rows = books_->selectionModel()->selectedIndexes();
  return rows.isEmpty() ? std::string() : shown_[static_cast<std::size_t>(rows.first().row())].url;
}

void SyncSetupWindow::SetBooks(const std::vector<AddressBook>& books) {
  shown_ = books;
  QStringList rows;
  for (const AddressBook& b : books) rows << QString::fromStdString(b.name);
  model_.setStringList(rows);
  books_->setEnabled(!books.empty());
}

void SyncSetupWindow::SetMessage(const QString& text) { message_->setText(text); }

void SyncSetupWindow::SpeedButton1Click() {
  if (address().empty()) return SetMessage(QStringLiteral("Give the address of the address book or of its server."));
  try {
    RequireSafeUrl(address());
  } catch (const SyncError& error) {
    address_->setFocus();
    return SetMessage(Sentence(error.what()));
  }
  if (!shown_.empty() && book().empty()) return SetMessage(QStringLiteral("Choose one of the address books."));
  if (minutes() < 0) {
    minutes_->setFocus();
    return SetMessage(QStringLiteral("Give the minutes between two syncs: a whole number from 1 to %1.").arg(kMostMinutes));
  }
  SetMessage({});
  accept();
}

void SyncSetupWindow::SpeedButton2Click() { reject(); }

void SyncSetupWindow::keyPressEvent(QKeyEvent* event) {
  if (!CloseOnEscape(this, event) && !OkOnEnter(this, event)) ModalForm::keyPressEvent(event);
}

SyncPasswordWindow::SyncPasswordWindow(QWidget* owner, const std::string& user, const std::string& book)
    : ModalForm(owner, {"sync2", "Sync", 409, 205, {Face::SansSerif, 11}}, kPasswordControls),
      password_(PasswordField(this)),
      remember_(Control<QCheckBox>(this, "Remember")),
      message_(MessageLabel(this)) {
  auto* question = Control<QLabel>(this, "Question");
  question->setWordWrap(true);
  question->setText(QStringLiteral("The password of %1 for %2:")
                        .arg(QString::fromStdString(user), QString::fromStdString(book)));
  question->setAccessibleName(question->text());
  OnClick("SpeedButton1", &SyncPasswordWindow::SpeedButton1Click);
  OnClick("SpeedButton2", &SyncPasswordWindow::SpeedButton2Click);
  password_->setFocus();
}

std::string SyncPasswordWindow::password() const { return password_->text().toStdString(); }
bool SyncPasswordWindow::remember() const { return remember_->isChecked(); }
void SyncPasswordWindow::SetMessage(const QString& text) { message_->setText(text); }
void SyncPasswordWindow::SpeedButton1Click() { accept(); }
void SyncPasswordWindow::SpeedButton2Click() { reject(); }

void SyncPasswordWindow::keyPressEvent(QKeyEvent* event) {
  if (!CloseOnEscape(this, event) && !OkOnEnter(this, event)) ModalForm::keyPressEvent(event);
}

}  // namespace tolvane
