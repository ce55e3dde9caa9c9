#include "commands/kind_chooser.h"

#include <QRadioButton>
#include <string>

#include "text/kind_names.h"

namespace tolvane {
namespace {

// The option of each kind, in the order of the kinds.
constexpr const char* kOptions[] = {"RadioButton1", "RadioButton2", "RadioButton3"};

// "Add a Person", "Add a Company": the kind's name; a Site's option says what a Site may be.
std::string OptionText(RecordKind kind) {
  return std::string("Add a ") + (kind == RecordKind::Site ? "Web Site, FTP Site..." : KindName(kind));
}

std::span<const ControlSpec> Controls() {
  static const std::string texts[] = {OptionText(RecordKind::Person), OptionText(RecordKind::Company),
                                      OptionText(RecordKind::Site)};
  static const ControlSpec controls[] = {
      {ControlType::Bevel, "Bevel1", 8, 8, 241, 97},
      {ControlType::Radio, kOptions[0], 48, 24, 113, 17, texts[0].c_str()},
      {ControlType::Radio, kOptions[1], 48, 48, 113, 17, texts[1].c_str()},
      {ControlType::Radio, kOptions[2], 48, 72, 161, 17, texts[2].c_str()},
      {ControlType::Button, "SpeedButton1", 72, 120, 113, 33, "Ok", {Face::SansSerif, 19}, Glyph::Ok},
  };
  return controls;
}

}  // namespace

Taddwhat::Taddwhat(QWidget* owner)
    : ModalForm(owner, {"addwhat", "Add What?", 257, 162, {Face::SansSerif, 11}}, Controls()) {
  Control<QRadioButton>(this, kOptions[0])->setChecked(true);
  OnClick("SpeedButton1", &Taddwhat::SpeedButton1Click);
}

void Taddwhat::SpeedButton1Click() {
  for (const KindInfo& kind : Kinds()) {
    if (Control<QRadioButton>(this, kOptions[static_cast<int>(kind.kind) - 1])->isChecked())
      chosen_ = kind.kind;
  }
  accept();
}

}  // namespace tolvane
