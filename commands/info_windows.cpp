#include "commands/info_windows.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <vector>

#include "commands/ansi_text.h"
#include "index/info_phrases.h"

namespace tolvane {

// The sizes that differ between the three windows; the rest is common.
struct InfoLayout {
  const char* objectName;
  int width, height;  // client area
  int panelHeight, bevelHeight, notesTop, buttonTop;
};

namespace {

constexpr InfoLayout kPerson{"info_1", 529, 369, 353, 289, 224, 304};
constexpr InfoLayout kCompany{"info_2", 530, 305, 289, 225, 160, 241};
constexpr InfoLayout kSite{"info_3", 530, 210, 193, 129, 64, 145};

constexpr const char* kCaptionNames[] = {"Label1", "Label2",  "Label3",  "Label4", "Label5",
                                         "Label6", "Label7",  "Label8",  "Label9", "Label10",
                                         "Label11", "Label12", "Label13"};
constexpr FontSpec kValueFont{Face::SansSerif, 11, true};
constexpr int kRowHeight = 16, kFirstRow = 16;

ControlSpec InPanel(ControlSpec spec) {
  spec.inPanel = true;
  return spec;
}

std::vector<ControlSpec> ControlsOf(const InfoLayout& layout, const std::vector<InfoRow>& rows) {
  std::vector<ControlSpec> controls = {
      {ControlType::Picture, "Image1", 0, 0, layout.width, layout.height},
      {ControlType::Panel, "Panel1", 8, 8, 513, layout.panelHeight},
      InPanel({ControlType::Bevel, "Bevel1", 8, 8, 497, layout.bevelHeight}),
  };
  int y = kFirstRow;
  std::size_t caption = 0;
  for (const InfoRow& row : rows) {
    controls.push_back(InPanel({ControlType::Label, kCaptionNames[caption++], 16, y, 0, 0, row.caption}));
    controls.push_back(InPanel({ControlType::Label, row.value, 168, y, 0, 0, "", kValueFont}));
    y += kRowHeight;
  }
  controls.push_back(
      InPanel({ControlType::Label, kCaptionNames[caption], 16, y, 0, 0, "Description/Notes/Comments..."}));
  controls.push_back(InPanel({ControlType::ReadOnlyMemo, "notes1", 16, layout.notesTop, 481, 65}));
  controls.push_back(InPanel({ControlType::Button, "SpeedButton1", 192, layout.buttonTop, 129, 41, "Ok",
                              {Face::SansSerif, 19}, Glyph::Ok}));
  return controls;
}

}  // namespace

InfoWindow::InfoWindow(QWidget* owner, const InfoLayout& layout, const Record& record)
    : InfoWindow(owner, layout, record, InfoRows(record)) {}

InfoWindow::InfoWindow(QWidget* owner, const InfoLayout& layout, const Record& record,
                       const std::vector<InfoRow>& rows)
    : ModalForm(owner,
                {layout.objectName, "Information", layout.width, layout.height, {Face::SansSerif, 11}},
                ControlsOf(layout, rows)) {
  for (const InfoRow& row : rows) {
    auto* value = Control<QLabel>(this, row.value);
    value->setText(FromAnsi(row.text));
    value->adjustSize();
  }
  Control<QPlainTextEdit>(this, "notes1")->setPlainText(NotesToMemo(record.notes));
  OnClick("SpeedButton1", &InfoWindow::SpeedButton1Click);
}

void InfoWindow::SpeedButton1Click() { accept(); }

Tinfo_1::Tinfo_1(QWidget* owner, const Record& record) : InfoWindow(owner, kPerson, record) {}
Tinfo_2::Tinfo_2(QWidget* owner, const Record& record) : InfoWindow(owner, kCompany, record) {}
Tinfo_3::Tinfo_3(QWidget* owner, const Record& record) : InfoWindow(owner, kSite, record) {}

std::unique_ptr<InfoWindow> MakeInfoWindow(const Record& record, QWidget* owner) {
  switch (record.kind) {
    case RecordKind::Person: return std::make_unique<Tinfo_1>(owner, record);
    case RecordKind::Company: return std::make_unique<Tinfo_2>(owner, record);
    case RecordKind::Site: return std::make_unique<Tinfo_3>(owner, record);
  }
  return nullptr;
}

}  // namespace tolvane
