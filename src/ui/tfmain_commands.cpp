// Commands of the main window: open, save, exit, convert, decode, select all,
// reset, copy, paste, font size.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include "convert/decode/reference_decoder.h"
#include "convert/exceptions.h"
#include "convert/text/text_file.h"
#include "ui/framework/controls/checkbox.h"
#include "ui/framework/controls/fontsizecombobox.h"
#include "ui/framework/dialogs/file_dialogs.h"
#include "ui/framework/panes/memo.h"
#include "ui/framework/panes/pane_jobs.h"
#include "ui/framework/work/long_work.h"
#include "ui/tfmain.h"

namespace {

// Restores the normal cursor however the command ends.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The part from the last full stop on, if no directory separator follows it.
QString Extension(const QString& name) {
  const int dot = name.lastIndexOf(u'.');
  if (dot < 0 || name.indexOf(u'/', dot) >= 0) return {};
  return name.mid(dot);
}

}  // namespace

void TFMain::OpenExecute() {
  if (OpenDialog->Execute()) OpenFile(OpenDialog->FileName());
}

void TFMain::OpenFile(const QString& name, std::function<void()> then) {
  if (name.isEmpty() || LongWork->IsBusy()) return;
  // A file that cannot be opened, or that the pane cannot take, fails here;
  // the rest is read aside, so that a failure or Annuler later leaves the
  // source pane as it was.
  auto job = std::make_unique<TLoadJob>(*MemoText, QFile::encodeName(name).toStdString());
  const TLoadJob& load = *job;
  const bool small = TLongWork::IsSmall(load.Size());
  const QString what = QStringLiteral("Ouverture de « %1 »").arg(QFileInfo(name).fileName());
  LongWork->Start(std::move(job), small, what,
                  [this, name, &load, then = std::move(then)](TLongWork::Outcome outcome) {
                    if (outcome != TLongWork::Outcome::Done) return;
                    dialogs::RememberFile(name);
                    // Part of the file is not in the pane, or some bytes were read otherwise
                    // than the rest: say so rather than let the text look as the file meant it.
                    const std::string notice = quorlin::DescribeLoad(load.Report());
                    if (!notice.empty()) dialogs::Notice(this, QString::fromStdString(notice));
                    if (then) then();
                  });
}

void TFMain::SaveExecute() {
  if (!SaveDialog1->Execute()) return;
  QString name = SaveDialog1->FileName();
  if (name.isEmpty()) return;
  if (Extension(name).isEmpty()) {
    name += QStringLiteral(".txt");
    // The dialog asked about the name it returned, not this one.
    if (QFileInfo::exists(name) && !dialogs::ConfirmReplace(this, name)) return;
  }
  quorlin::SaveToFile(*MemoCode, QFile::encodeName(name).toStdString());
  dialogs::RememberFile(name);
}

void TFMain::ExitExecute() { close(); }

void TFMain::CoderExecute() {
  if (CheckNum->isChecked())
    ConvertNumeric();
  else
    ConvertNamed();
}

void TFMain::DecoderExecute() {
  BusyCursor busy;
  const std::string text = MemoText->Text();
  const std::string decoded = quorlin::DecodeReferences(text);
  // A text without references leaves nothing to undo.
  if (decoded != text) MemoText->ReplaceText(decoded);
}

void TFMain::ConvertNamed() { Convert(quorlin::EntityMode::Named); }

void TFMain::ConvertNumeric() { Convert(quorlin::EntityMode::Numeric); }

// The busy cursor shows until the pass is over, which a large text puts
// later than this handler's end.
void TFMain::Convert(quorlin::EntityMode mode) {
  if (LongWork->IsBusy()) return;
  auto job = std::make_unique<TConvertJob>(*MemoText, *MemoCode, mode);
  const bool small = TLongWork::IsSmall(job->Size());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  LongWork->Start(std::move(job), small, QStringLiteral("Transposition du texte"),
                  [this](TLongWork::Outcome outcome) {
                    QApplication::restoreOverrideCursor();
                    // A failure leaves the lines made so far and the states as they were.
                    if (outcome == TLongWork::Outcome::Failed) return;
                    // Annuler leaves an empty output: the states of an empty result.
                    const bool enable = outcome == TLongWork::Outcome::Done && !MemoCode->IsEmpty();
                    Save->setEnabled(enable);
                    SelectAll->setEnabled(enable);
                  });
}

void TFMain::SelectAllExecute() {
  MemoCode->setFocus();
  MemoCode->selectAll();
  Copier->setEnabled(true);
}

void TFMain::ResetExecute() {
  MemoText->Clear();
  MemoCode->Clear();
  Save->setEnabled(false);
}

void TFMain::CopierExecute() {
  if (MemoCode->SelLength() == 0) return;
  QGuiApplication::clipboard()->setMimeData(MemoCode->SelectionAsPlainText());
}

void TFMain::CollerExecute() { MemoText->paste(); }

void TFMain::MemoCodeMouseUp() { Copier->setEnabled(MemoCode->SelLength() != 0); }

void TFMain::MemoCodeCopyAvailable(bool available) {
  if (MemoCode->InKeyPress()) Copier->setEnabled(available);
}

void TFMain::LMDFontSizeComboBox1Change() {
  // While a size is being typed the value may be -1, 0 or huge; the panes
  // show the default size until it is back in range.
  int size = LMDFontSizeComboBox1->GetSelected();
  if (size < 1 || size > 999) size = LMDFontSizeComboBox1->DefaultSize;
  MemoCode->SetFontSize(size);
  MemoText->SetFontSize(size);
  EnableOutputActions(false);
}

void TFMain::EnableOutputActions(bool enabled) {
  Save->setEnabled(enabled);
  Copier->setEnabled(enabled);
  SelectAll->setEnabled(enabled);
}

void TFMain::FormCreateFontSize() {
  LMDFontSizeComboBox1->SetSelected(MemoText->font().pointSize());
}
