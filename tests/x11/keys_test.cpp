// Shortcut keys from every control of a window: Ctrl+A/C/V/D and Ctrl+Shift+D reach their
// action first, a disabled action swallows its key, other keys reach the
// control, dialogs keep their keys. Run offscreen and on a real X server; on
// X11 the keys are also sent through the server with xdotool.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "ui/framework/controls/fontsizecombobox.h"
#include "ui/framework/controls/shortcuts.h"

namespace {

// Records the key presses that reach the window, before its shortcut router
// sees them: proof that a key was delivered even when nothing came of it.
class KeySeen : public QObject {
 public:
  explicit KeySeen(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~KeySeen() override { qApp->removeEventFilter(this); }
  QSet<int> keys;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_)
      keys.insert(static_cast<QKeyEvent*>(event)->key());
    return false;
  }

 private:
  QWidget* window_;
};

struct Window {
  QMainWindow main;
  QPlainTextEdit* source;
  QPlainTextEdit* output;
  QCheckBox* check;
  TLMDFontSizeComboBox* size;
  QAction* selectAll;
  QAction* copier;
  QAction* coller;
  QAction* coder;
  QAction* decoder;
  QMap<QString, int> fired;
  TShortcutRouter* router;
  std::unique_ptr<KeySeen> seen;  // made after the router, so it sees keys first

  Window() {
    auto* central = new QWidget(&main);
    auto* row = new QHBoxLayout(central);
    source = new QPlainTextEdit(central);
    output = new QPlainTextEdit(central);
    output->setReadOnly(true);
    check = new QCheckBox(QStringLiteral("Codage numérique"), central);
    size = new TLMDFontSizeComboBox(central);
    row->addWidget(source);
    row->addWidget(output);
    row->addWidget(check);
    row->addWidget(size);
    main.setCentralWidget(central);
    auto make = [this](const char* name, const char* key) {
      auto* a = new QAction(QString::fromLatin1(name), &main);
      a->setShortcut(QKeySequence(QString::fromLatin1(key)));
      main.addAction(a);
      QObject::connect(a, &QAction::triggered, &main, [this, a] { ++fired[a->text()]; });
      return a;
    };
    selectAll = make("SelectAll", "Ctrl+A");
    copier = make("Copier", "Ctrl+C");
    coller = make("Coller", "Ctrl+V");
    coder = make("Coder", "Ctrl+D");
    decoder = make("Decoder", "Ctrl+Shift+D");
    router = new TShortcutRouter(&main, {selectAll, copier, coller, coder, decoder}, &main);
    seen = std::make_unique<KeySeen>(&main);
    main.resize(600, 200);
  }
  QWidget* Control(const QString& name) {
    if (name == u"source") return source;
    if (name == u"output") return output;
    if (name == u"check") return check;
    return size;
  }
};

bool OnX11() { return QGuiApplication::platformName() == u"xcb"; }

// Ctrl (and Shift) and the key, through the X server when there is one, else
// straight to the widget; returns once the window has the key press.
void Press(Window& window, QWidget* w, Qt::Key key, bool viaServer, bool shift = false) {
  // Clears the key first so the wait below cannot pass on an earlier press: Ctrl+D and
  // Ctrl+Shift+D both record Qt::Key_D.
  window.seen->keys.remove(key);
  if (viaServer) {
    // Letter keys only: key - Qt::Key_A is the offset into the alphabet, so Qt::Key_D with shift
    // gives "ctrl+shift+d".
    const QString chord =
        QString::fromLatin1(shift ? "ctrl+shift+" : "ctrl+") + QChar(u'a' + (key - Qt::Key_A));
    // QProcess::execute blocks until xdotool exits and returns its exit code, or a negative value
    // if it could not start or crashed.
    const int status = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), chord});
    // A failed QVERIFY2 returns only from Press, so callers must check QTest::currentTestFailed
    // themselves.
    QVERIFY2(status == 0,
             qPrintable(QStringLiteral("xdotool key %1 ended with %2").arg(chord).arg(status)));
  } else {
    // Without a server, keyClick sends press and release straight to w with the same modifiers.
    QTest::keyClick(w, key, Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier));
  }
  // Polls while processing events, since a key sent through the X server arrives asynchronously.
  QTRY_VERIFY2(window.seen->keys.contains(key),
               qPrintable(QStringLiteral("awaited: the window receiving Ctrl+%1")
                              .arg(QChar(u'A' + (key - Qt::Key_A)))));
}
}  // namespace

class KeysTest : public QObject {
  Q_OBJECT

  void paths() {
    // Always a "qtest" row; an "xserver" row only on X11 with xdotool found on the PATH.
    QTest::addColumn<bool>("viaServer");
    QTest::newRow("qtest") << false;
    if (OnX11() && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      QTest::newRow("xserver") << true;
  }

 private slots:
  // Every path, control and enabled state combined: 16 rows when the server path is available,
  // else 8.
  void routing_data() {
    QTest::addColumn<bool>("viaServer");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("enabled");
    const bool server =
        OnX11() && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    for (bool via : {false, true}) {
      if (via && !server) continue;
      for (const char* c : {"source", "output", "check", "size"})
        for (bool en : {true, false})
          QTest::addRow("%s %s %s", via ? "xserver" : "qtest", c, en ? "enabled" : "disabled")
              << via << QString::fromLatin1(c) << en;
    }
  }
  void routing() {
    QFETCH(bool, viaServer);
    QFETCH(QString, control);
    QFETCH(bool, enabled);
    Window w;
    w.source->setPlainText(QStringLiteral("alpha beta"));
    QTextCursor c = w.source->textCursor();
    c.setPosition(0);
    // Anchor at 0 and position at 5 select "alpha"; Ctrl+A, Ctrl+C or Ctrl+V reaching the editor
    // would change this selection or the text.
    c.setPosition(5, QTextCursor::KeepAnchor);  // "alpha" selected
    w.source->setTextCursor(c);
    w.output->setPlainText(QStringLiteral("sortie"));
    // The final check expects the combo box to still read "12".
    w.size->SetSelected(12);
    // All five actions share one state; disabled rows expect zero triggers and untouched controls,
    // so the key is swallowed, not passed on.
    for (QAction* a : {w.selectAll, w.copier, w.coller, w.coder, w.decoder}) a->setEnabled(enabled);
    w.main.show();
    w.main.activateWindow();
    // Focus and xdotool keys go to the active window, so activation must complete before focusing.
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    QWidget* target = w.Control(control);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // The starting state is recorded rather than assumed, so the later comparison proves only that
    // no key toggled it.
    const bool checked = w.check->isChecked();

    // Ctrl+D is pressed twice, once with Shift; Coder and Decoder each expecting exactly 1 shows
    // the two chords are told apart.
    const std::pair<Qt::Key, bool> chords[] = {{Qt::Key_A, false},
                                               {Qt::Key_C, false},
                                               {Qt::Key_V, false},
                                               {Qt::Key_D, false},
                                               {Qt::Key_D, true}};  // with Shift
    for (const auto& [key, shift] : chords) {
      Press(w, target, key, viaServer, shift);
      // Stops the test when Press failed, because its QVERIFY2 returned only from Press.
      if (QTest::currentTestFailed()) return;
    }

    // Each press should trigger its own action exactly once when enabled, never when disabled.
    const int want = enabled ? 1 : 0;
    // Waits here once, giving late events time; the remaining counts are then compared directly.
    QTRY_COMPARE(w.fired.value(QStringLiteral("SelectAll")), want);
    QCOMPARE(w.fired.value(QStringLiteral("Copier")), want);
    QCOMPARE(w.fired.value(QStringLiteral("Coller")), want);
    QCOMPARE(w.fired.value(QStringLiteral("Coder")), want);
    QCOMPARE(w.fired.value(QStringLiteral("Decoder")), want);
    // No control saw a key: text, selection, check state and size untouched.
    QCOMPARE(w.source->toPlainText(), QStringLiteral("alpha beta"));
    QCOMPARE(w.source->textCursor().selectedText(), QStringLiteral("alpha"));
    // output is read-only and had no selection; Ctrl+A reaching it would select "sortie".
    QCOMPARE(w.output->textCursor().selectedText(), QString());
    QCOMPARE(w.check->isChecked(), checked);
    QCOMPARE(w.size->currentText(), QStringLiteral("12"));
    QVERIFY(target->hasFocus());
  }

  void otherKeysReachTheEditor_data() { paths(); }
  void otherKeysReachTheEditor() {
    QFETCH(bool, viaServer);
    Window w;
    w.source->setPlainText(QStringLiteral("alpha beta"));
    QTextCursor c = w.source->textCursor();
    c.setPosition(0);
    // Six characters select "alpha " with its space, so cutting leaves exactly "beta".
    c.setPosition(6, QTextCursor::KeepAnchor);
    w.source->setTextCursor(c);
    w.main.show();
    w.main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.source->setFocus();
    QTRY_VERIFY(w.source->hasFocus());
    // Ctrl+X is none of the five shortcuts, so it must reach the editor and cut the selection.
    Press(w, w.source, Qt::Key_X, viaServer);
    if (QTest::currentTestFailed()) return;
    QTRY_COMPARE(w.source->toPlainText(), QStringLiteral("beta"));
    // Ctrl+Z undoes the cut, restoring the full text.
    Press(w, w.source, Qt::Key_Z, viaServer);
    if (QTest::currentTestFailed()) return;
    QTRY_COMPARE(w.source->toPlainText(), QStringLiteral("alpha beta"));
    // fired gains entries only through operator[] in a trigger; value() inserts nothing, so an
    // empty map means no action fired.
    QVERIFY(w.fired.isEmpty());
  }

  // Has no data function and uses keyClick directly, so it runs once, without the server path.
  void dialogsKeepTheirKeys() {
    Window w;
    w.main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    // The dialog is a separate top-level window parented to main; the KeySeen filter records only
    // keys for main's window.
    QDialog dialog(&w.main);
    auto* edit = new QLineEdit(&dialog);
    edit->setText(QStringLiteral("nom"));
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Ctrl+A inside the dialog must select the line edit's text, not trigger the main window's
    // SelectAll action.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), QStringLiteral("nom"));  // the line edit selected its own text
    QVERIFY(w.fired.isEmpty());
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot; the moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(KeysTest)
#include "keys_test.moc"
