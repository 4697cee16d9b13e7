#include "ui/framework/dialogs/progress_box.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/framework/dialogs/fixed_dialog.h"

TProgressBox::TProgressBox(QWidget* window, const QString& what) : QDialog(window) {
  setObjectName(QStringLiteral("ProgressBox"));
  setWindowTitle(window ? window->windowTitle() : QString());
  setWindowModality(Qt::WindowModal);
  auto* column = new QVBoxLayout(this);
  label_ = new QLabel(what + QStringLiteral("…"), this);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 1000);
  bar_->setFormat(QStringLiteral("%p %"));  // French puts a space before the sign
  bar_->setMinimumWidth(320);
  bar_->setAccessibleName(what);
  cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
  cancel_->setObjectName(QStringLiteral("Annuler"));
  connect(cancel_, &QPushButton::clicked, this, &TProgressBox::reject);
  column->addWidget(label_);
  column->addWidget(bar_);
  column->addWidget(cancel_, 0, Qt::AlignRight);
  setFixedSize(sizeHint());
  MakeFixedDialog(this);
}

void TProgressBox::SetProgress(double done) {
  bar_->setRange(0, done < 0 ? 0 : 1000);  // no range: a bar that only moves
  bar_->setValue(static_cast<int>(std::clamp(done, 0.0, 1.0) * 1000));
}

void TProgressBox::ShowCancelling() {
  cancel_->setEnabled(false);
  label_->setText(QStringLiteral("Annulation…"));
}

void TProgressBox::reject() {
  // Closed only by the work once it is undone: Esc and the close button ask.
  if (cancel_->isEnabled()) emit Cancelled();
}
