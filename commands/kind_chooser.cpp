#include "commands/kind_chooser.h"

#include <QRadioButton>

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Bevel, "Bevel1", 8, 8, 241, 97},
    {ControlType::Radio, "RadioButton1", 48, 24, 113, 17, "Add a Person"},
    {ControlType::Radio, "RadioButton2", 48, 48, 113, 17, "Add a Company"},
    {ControlType::Radio, "RadioButton3", 48, 72, 161, 17, "Add a Web Site, FTP Site..."},
    {ControlType::Button, "SpeedButton1", 72, 120, 113, 33, "Ok", {Face::SansSerif, 19}, Glyph::Ok},
};

// The option of each kind, in the order of the kinds.
constexpr const char* kOptions[] = {"RadioButton1", "RadioButton2", "RadioButton3"};

}  // namespace

Taddwhat::Taddwhat(QWidget* owner)
    : ModalForm(owner, {"addwhat", "Add What?", 257, 162, {Face::SansSerif, 11}}, kControls) {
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
