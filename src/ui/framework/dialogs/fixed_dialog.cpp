/*
 * Gives dialogs that cannot be resized a close button only. MakeFixedDialog sets the window flags,
 * except when the platform name starts with "wayland" and the dialog has no bar of its own yet:
 * then it makes the dialog frameless, makes room at its top and adds an OwnTitleBar. The bar
 * filters the dialog's events so that it follows resizes and caption changes and draws the frame,
 * and it hands a left-button drag to the window system. ShowMessageBox builds each box, applies
 * MakeFixedDialog before exec and owns the box on the stack.
 */
#include "ui/framework/dialogs/fixed_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int kTitleHeight = 30;  // as Qt's own Wayland title bar

// The title bar of a dialog under Wayland: the caption centred, a close
// button at the right; dragging it moves the dialog (the compositor does it).
class OwnTitleBar : public QWidget {
 public:
  explicit OwnTitleBar(QDialog* dialog) : QWidget(dialog), dialog_(dialog) {
    setObjectName(QStringLiteral("OwnTitleBar"));
    setAccessibleName(QStringLiteral("Barre de titre"));
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("CloseButton"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);  // Escape closes from the keyboard
    close_->setAccessibleName(QStringLiteral("Fermer"));
    close_->setToolTip(QStringLiteral("Fermer"));
    // The connection calls reject virtually, so a dialog that overrides it, as TProgressBox does
    // to only ask for cancelling, is not simply closed by this button.
    connect(close_, &QToolButton::clicked, dialog, &QDialog::reject);
    // Filtering the dialog's own events is how the bar keeps its width in step with the dialog and
    // repaints when the caption changes.
    dialog->installEventFilter(this);
    Place();
  }

 protected:
  // Always false: the dialog still handles every event itself.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
        Place();
        break;
      case QEvent::WindowTitleChange:
        update();
        break;
      case QEvent::Paint: {  // a frame round the dialog, as a title bar comes with one
        QPainter painter(dialog_);
        painter.setPen(dialog_->palette().color(QPalette::Mid));
        painter.drawRect(dialog_->rect().adjusted(0, 0, -1, -1));
        break;
      }
      default:
        break;
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& p = palette();
    const bool active = dialog_->isActiveWindow();
    painter.fillRect(rect(), p.color(QPalette::Button));
    painter.setPen(p.color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawRect(rect().adjusted(0, 0, -1, 0));
    QFont f = font();
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(p.color(active ? QPalette::Active : QPalette::Inactive, QPalette::WindowText));
    // The caption is inset by the bar's height on both sides so that it stays centred on the
    // dialog and clear of the close button: a 400-pixel bar leaves 340 pixels, and a longer
    // caption ends in an ellipsis.
    const QRect text = rect().adjusted(kTitleHeight, 0, -kTitleHeight, 0);
    painter.drawText(
        text, Qt::AlignCenter,
        fontMetrics().elidedText(dialog_->windowTitle(), Qt::ElideRight, text.width()));
  }

  void mousePressEvent(QMouseEvent* event) override {
    // The handle is null until the dialog has a native window; the compositor then moves the
    // dialog, which the program cannot do itself under Wayland.
    if (event->button() == Qt::LeftButton && dialog_->windowHandle())
      dialog_->windowHandle()->startSystemMove();
  }

  void changeEvent(QEvent* event) override {
    // The caption's colour depends on whether the dialog is the active window.
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
  }

 private:
  void Place() {
    setGeometry(0, 0, dialog_->width(), kTitleHeight);
    // A 24-pixel square button, 3 pixels from the top and 4 from the right: in a 400-pixel bar it
    // starts at x 372.
    const int side = kTitleHeight - 6;
    close_->setGeometry(width() - side - 4, 3, side, side);
    // Keeps the bar above the dialog's other children, including those stacked after it.
    raise();
  }

  QDialog* dialog_;
  QToolButton* close_;
};

bool QtDrawsTitleBars() {
  // A prefix test, so that platform names beginning with "wayland" are matched too.
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

void MakeFixedDialog(QDialog* dialog) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint;
  // A dialog that already has its bar returns before room is made, so its margin and children are
  // not moved down a second time.
  if (!QtDrawsTitleBars() || HasOwnTitleBar(dialog)) {
    dialog->setWindowFlags(flags);
    return;
  }
  // Frameless alone: with any button hint Qt puts the title bar back.
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
  // Room for the bar: above a layout, or by moving the children placed by hand down.
  if (QLayout* layout = dialog->layout()) {
    // With a layout, the top margin grows by the bar's height: 11 becomes 41.
    QMargins m = layout->contentsMargins();
    m.setTop(m.top() + kTitleHeight);
    layout->setContentsMargins(m);
  } else {
    // Only direct children move; their own children follow them.
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->move(child->x(), child->y() + kTitleHeight);
    // Only a size fixed by equal minimum and maximum grows: 300 by 200 becomes 300 by 230.
    if (dialog->minimumSize() == dialog->maximumSize())
      dialog->setFixedSize(dialog->width(), dialog->height() + kTitleHeight);
  }
  // The bar is the dialog's child and is destroyed with it; it is made last so that Place reads
  // the dialog's final width.
  new OwnTitleBar(dialog);
}

// Matches the object name the bar's constructor sets, among direct children only.
bool HasOwnTitleBar(const QDialog* dialog) {
  return dialog->findChild<QWidget*>(QStringLiteral("OwnTitleBar"), Qt::FindDirectChildrenOnly) !=
         nullptr;
}

QWidget* BoxOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows)
    if (window->isVisible() && qobject_cast<QMainWindow*>(window)) return window;
  return nullptr;
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                           const QString& caption, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
  // Without a parent and before any window is shown, BoxOwner returns null and the box has no
  // owner.
  QMessageBox box(icon, caption, text, buttons, parent ? parent : BoxOwner());
  // NoButton leaves the choice of default to QMessageBox.
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  MakeFixedDialog(&box);
  // exec returns the standard button that closed the box.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
