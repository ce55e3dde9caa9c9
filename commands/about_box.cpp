#include "commands/about_box.h"

namespace tolvane {
namespace {

constexpr ControlSpec kControls[] = {
    {ControlType::Picture, "Image1", 0, 0, 417, 233},
    {ControlType::Panel, "Panel1", 8, 8, 401, 217},
    {ControlType::Label, "Label1", 24, 16, 0, 0, "The Tolvane", {Face::SansSerif, 19}, Glyph::None,
     nullptr, true},
    {ControlType::Label, "Label2", 112, 48, 0, 0, "Written by the Tolvane project",
     {Face::SansSerif, 17}, Glyph::None, nullptr, true},
    {ControlType::Label, "Label3", 19, 80, 0, 0,
     "If you have any questions regarding this, or any other products", {Face::SansSerif, 13},
     Glyph::None, nullptr, true},
    {ControlType::Label, "Label4", 24, 104, 0, 0,
     "of the Tolvane project, please write to tolvane@example.org.", {Face::SansSerif, 13},
     Glyph::None, nullptr, true},
    {ControlType::Button, "SpeedButton1", 88, 176, 225, 33, "Ok", {Face::SansSerif, 19}, Glyph::Ok,
     nullptr, true},
};

}  // namespace

Tabout1::Tabout1(QWidget* owner)
    : ModalForm(owner, {"about1", "About", 417, 233, {Face::SansSerif, 11}}, kControls) {
  OnClick("SpeedButton1", &Tabout1::SpeedButton1Click);
}

void Tabout1::SpeedButton1Click() { accept(); }

}  // namespace tolvane
