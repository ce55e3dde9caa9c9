#include "commands/reader_tree.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QVariant>

namespace tolvane {
namespace {

// The dynamic properties that mark the controls served here.
constexpr char kLinkProperty[] = "tolvaneReaderLink";        // the QUrl a link opens
constexpr char kAlertProperty[] = "tolvaneReaderAlert";      // on a window read when shown
constexpr char kLeftOutProperty[] = "tolvaneLeftOutForReaders";  // on the control left out
constexpr char kHoldsLeftOutProperty[] = "tolvaneHoldsLeftOut";  // on its parent: its role

class ReaderLink : public QAccessibleWidget {
 public:
  explicit ReaderLink(QWidget* control) : QAccessibleWidget(control, QAccessible::Link) {}

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) OpenLink(widget()->property(kLinkProperty).toUrl());
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

class ReaderAlert : public QAccessibleWidget {
 public:
  explicit ReaderAlert(QWidget* window) : QAccessibleWidget(window, QAccessible::AlertMessage) {}
};

bool LeftOut(const QObject* child) {
  return child->isWidgetType() && child->property(kLeftOutProperty).toBool();
}

// A container whose children, as a screen reader finds them, lack those left out; its role is
// the one Qt gave it.
class WithoutLeftOut : public QAccessibleWidget {
 public:
  WithoutLeftOut(QWidget* container, QAccessible::Role role) : QAccessibleWidget(container, role) {}

  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = Children();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
  }

 private:
  // The child widgets that Qt would list, less those left out.
  QList<QWidget*> Children() const {
    QList<QWidget*> children;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child && !child->isWindow() && !LeftOut(child)) children << child;
    }
    return children;
  }
};

QAccessibleInterface* Serve(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (widget->property(kLinkProperty).isValid()) return new ReaderLink(widget);
  if (const QVariant role = widget->property(kHoldsLeftOutProperty); role.isValid())
    return new WithoutLeftOut(widget, static_cast<QAccessible::Role>(role.toInt()));
  if (widget->property(kAlertProperty).toBool()) return new ReaderAlert(widget);
  return nullptr;
}

// Installed once, before any control it serves is asked for its interface.
void InstallFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&Serve);
    return true;
  }();
  (void)installed;
}

// Drops the interface that Qt may have made for `widget` already (a control names itself to
// screen readers while it is built), so that the next one asked for comes from Serve.
void Renew(QWidget* widget) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void OpenLink(const QUrl& url) { QDesktopServices::openUrl(url); }

void MakeReaderLink(QWidget* control, const QUrl& url) {
  InstallFactory();
  control->setProperty(kLinkProperty, url);
  Renew(control);
}

void MakeReaderAlert(QWidget* dialog, const QString& text) {
  InstallFactory();
  dialog->setProperty(kAlertProperty, true);
  dialog->setAccessibleDescription(text);
  Renew(dialog);
}

void LeaveOutForReaders(QWidget* control) {
  InstallFactory();
  control->setProperty(kLeftOutProperty, true);
  QWidget* parent = control->parentWidget();
  if (!parent || parent->property(kHoldsLeftOutProperty).isValid()) return;
  // Qt's interface for the parent, asked for its role before the parent is served here.
  QAccessibleInterface* own = QAccessible::queryAccessibleInterface(parent);
  const int role = own ? own->role() : QAccessible::Client;
  Renew(parent);
  parent->setProperty(kHoldsLeftOutProperty, role);
}

}  // namespace tolvane
