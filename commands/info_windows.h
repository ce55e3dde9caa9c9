#pragma once
// The information windows of View: the record composed into phrases, read-only, with its
// notes in a memo whose text can be selected and copied. Tinfo_1 shows a Person, Tinfo_2 a
// Company, Tinfo_3 a Site; all are captioned "Information".

#include <memory>

#include "commands/modal_form.h"
#include "contacts/record_kind.h"
#include "text/info_phrases.h"

namespace tolvane {

struct InfoLayout;

class InfoWindow : public ModalForm {
  Q_OBJECT
 public slots:
  void SpeedButton1Click();  // Ok

 protected:
  InfoWindow(QWidget* owner, const InfoLayout& layout, const Record& record);

 private:
  InfoWindow(QWidget* owner, const InfoLayout& layout, const Record& record,
             const std::vector<InfoRow>& rows);
};

class Tinfo_1 : public InfoWindow {
  Q_OBJECT
 public:
  Tinfo_1(QWidget* owner, const Record& record);
};

class Tinfo_2 : public InfoWindow {
  Q_OBJECT
 public:
  Tinfo_2(QWidget* owner, const Record& record);
};

class Tinfo_3 : public InfoWindow {
  Q_OBJECT
 public:
  Tinfo_3(QWidget* owner, const Record& record);
};

// The information window of `record`'s kind, filled, owned by `owner`.
std::unique_ptr<InfoWindow> MakeInfoWindow(const Record& record, QWidget* owner);

}  // namespace tolvane
