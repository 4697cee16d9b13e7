#pragma once
// The box that shows how far a long piece of work is, over the window it
// blocks (window-modal), with "Annuler"; Esc and the box's close button
// cancel too. Cancelling asks once (Cancelled) and then says that it is
// putting things back.
//
//   auto* box = new TProgressBox(window, "Ouverture de « a.txt »");
//   connect(box, &TProgressBox::Cancelled, work, &Work::Cancel);
//   box->open();  box->SetProgress(0.4);
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressBox : public QDialog {
  Q_OBJECT

 public:
  TProgressBox(QWidget* window, const QString& what);
  // How far the work is, 0 to 1; negative when that is not known.
  void SetProgress(double done);
  // The work is being undone: the button no longer answers.
  void ShowCancelling();

 signals:
  void Cancelled();

 public slots:
  void reject() override;

 private:
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};
