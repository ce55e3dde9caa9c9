#include "commands/confirm_dialog.h"

#include <QLabel>

#include "commands/reader_tree.h"

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Label, "Label1", 32, 32, 343, 16,
     "Are you sure you want to delete that record from the index?", {Face::SansSerif, 13}},
    {ControlType::Bevel, "Bevel1", 8, 8, 393, 65},
    {ControlType::Button, "SpeedButton1", 48, 80, 129, 41, "Yes", kButtonFont, Glyph::Ok},
    {ControlType::Button, "SpeedButton2", 232, 80, 129, 41, "No", kButtonFont, Glyph::Cancel},
};

}  // namespace

Tconfirm2::Tconfirm2(QWidget* owner)
    : ModalForm(owner, {"confirm2", "Confirmation", 409, 129, {Face::SansSerif, 11}}, kControls) {
  OnClick("SpeedButton1", &Tconfirm2::SpeedButton1Click);
  OnClick("SpeedButton2", &Tconfirm2::SpeedButton2Click);
  MakeReaderAlert(this, Control<QLabel>(this, "Label1")->text());  // the question, read on opening
}

void Tconfirm2::SpeedButton1Click() { accept(); }
void Tconfirm2::SpeedButton2Click() { reject(); }

}  // namespace tolvane
