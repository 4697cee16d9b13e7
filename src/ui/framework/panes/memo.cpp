#include "ui/framework/panes/memo.h"

#include <QFocusEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>

#include "convert/exceptions.h"
#include "convert/text/pane_text.h"
#include "convert/text/text_codec.h"
#include "convert/text/text_rules.h"
#include "ui/framework/desktop/platform.h"
#include "ui/framework/panes/document_disposal.h"

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  ShowSelection(false);
  WatchDocument();
}

// A document handed to the disposal thread may still be freeing the fonts it
// shares with this one's: that ends before the pane does.
TMemo::~TMemo() { WaitForDisposals(); }

void TMemo::WatchDocument() {
  lastIndex_ = -1;
  connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
    lastIndex_ = -1;
    KeepGlyphsOfLongBlocks(from, added);
  });
}

void TMemo::TakeEmptyDocument() {
  QTextDocument* old = document();
  auto* fresh = new QTextDocument(this);
  fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
  fresh->setDefaultFont(old->defaultFont());
  fresh->setDefaultTextOption(old->defaultTextOption());
  fresh->setDocumentMargin(old->documentMargin());
  fresh->setUndoRedoEnabled(old->isUndoRedoEnabled());
  old->disconnect(this);
  old->setParent(nullptr);  // else the editor would destroy it here
  setDocument(fresh);
  WatchDocument();
  DisposeDocument(old);
}

namespace {

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString PaneText(std::string_view text) {
  QString out;
  AppendPaneText(text, out);
  return out;
}

// Text that comes in, as the pane holds it.
QString Clean(const QString& text, bool* cut) {
  return QString::fromStdU16String(quorlin::NormalizePaneText(View(text), cut));
}

}  // namespace

int TMemo::Count() const {
  FlushPending();
  return LineCount(*document());
}

void TMemo::GetInto(int index, std::string& out) const {
  out.clear();
  if (index < 0) return;
  FlushPending();
  QTextBlock block;
  if (lastIndex_ >= 0 && index == lastIndex_ + 1 && lastBlock_.isValid())
    block = lastBlock_.next();
  else
    block = document()->findBlockByNumber(index);
  if (!block.isValid()) return;
  lastIndex_ = index;
  lastBlock_ = block;
  quorlin::AppendUtf8(View(block.text()), out);
}

void TMemo::FlushPending() const { batch_.MoveTo(*document()); }

int TMemo::Add(std::string_view line) {
  line = line.substr(0, std::min(line.size(), line.find('\0')));
  // A line holding a line break of its own splits into several blocks: take the
  // plain road for it.
  if (updateDepth_ > 0 && !quorlin::text_rules::HasBreak(line)) {
    const int before = batch_.Add(line);
    if (batch_.Full()) FlushPending();
    return before;
  }
  const int before = Count();
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  const bool endsWithBreak = document()->lastBlock().length() <= 1;
  if (endsWithBreak) {
    cursor.insertText(PaneText(line));
    cursor.insertBlock();
  } else {
    cursor.insertBlock();
    cursor.insertText(PaneText(line));
  }
  if (updateDepth_ > 0) {
    batch_.Start(*document());
  } else {
    setTextCursor(cursor);
    ensureCursorVisible();
  }
  return before;
}

std::string TMemo::Text() const {
  FlushPending();
  std::string out;
  bool first = true;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    if (!first) out.append("\r\n");
    first = false;
    quorlin::AppendUtf8(View(b.text()), out);
  }
  return out;
}

void TMemo::SetText(std::string_view text) {
  setPlainText(PaneText(text));  // ends at a zero byte
  if (updateDepth_ > 0) batch_.Start(*document());
}

void TMemo::ReplaceText(std::string_view text) {
  QTextCursor all(document());
  all.beginEditBlock();
  all.select(QTextCursor::Document);
  all.insertText(PaneText(text));  // ends at a zero byte
  all.endEditBlock();
}

void TMemo::Clear() {
  // Emptying a large document costs about 5 ms a megabyte on this thread; an
  // empty one takes its place at once and the old one goes elsewhere.
  constexpr int kLargeDocument = 1 << 18;
  if (document()->characterCount() > kLargeDocument)
    TakeEmptyDocument();
  else
    clear();
  if (updateDepth_ > 0) batch_.Start(*document());
}

bool TMemo::IsEmpty() const { return batch_.IsEmpty() && document()->isEmpty(); }

void TMemo::BeginUpdate() {
  if (updateDepth_++ > 0) return;
  batch_.Start(*document());
  // Nobody can undo in a read-only pane: recording the pass would only cost
  // time and keep a second copy of its text.
  undoWasEnabled_ = document()->isUndoRedoEnabled();
  if (isReadOnly()) document()->setUndoRedoEnabled(false);
  setUpdatesEnabled(false);
}

void TMemo::EndUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  FlushPending();
  batch_.Release();
  document()->setUndoRedoEnabled(undoWasEnabled_);
  setUpdatesEnabled(true);
  // As after each add: the caret after the text, scrolled into view.
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  setTextCursor(end);
  ensureCursorVisible();
}

int TMemo::SelLength() const {
  const QTextCursor c = textCursor();
  // Each line break counts as CR LF: one position more for each line the
  // selection enters, found without copying the selection out.
  const int breaks = document()->findBlock(c.selectionEnd()).blockNumber() -
                     document()->findBlock(c.selectionStart()).blockNumber();
  return c.selectionEnd() - c.selectionStart() + breaks;
}

void TMemo::SetFontSize(int points) {
  QFont f = font();
  f.setPointSize(points);
  setFont(f);
}

void TMemo::Report(bool cut) {
  if (cut)
    emit LostCharacters(QStringLiteral(
        "Le texte contenait un caractère nul : seul ce qui le précède a été inséré."));
}

void TMemo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText() || isReadOnly()) return;
  bool cut = false;
  const QString clean = Clean(source->text(), &cut);
  textCursor().insertText(clean);
  ensureCursorVisible();
  Report(cut);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  const QScopedValueRollback<bool> inKeyPress(inKeyPress_, true);
  if (!isReadOnly() && event->matches(QKeySequence::InsertLineSeparator)) {
    // Shift+Enter: a line break like Enter's, not the U+2028 Qt would insert.
    QKeyEvent enter(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                    event->text(), event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QPlainTextEdit::keyPressEvent(&enter);
    event->setAccepted(enter.isAccepted());
    return;
  }
  const QString typed = event->text();
  const bool character =
      !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7F;
  if (!isReadOnly() && character &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const QString clean = Clean(typed, nullptr);
    if (clean != typed) {
      textCursor().insertText(clean);
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  emit MouseUp();
}

// Text composed through an input method (dead keys, compose, IBus) arrives
// here rather than as a key press: the same rules apply to what it commits.
void TMemo::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = event->commitString();
  bool cut = false;
  const QString clean = isReadOnly() ? committed : Clean(committed, &cut);
  if (clean == committed) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent storable(event->preeditString(), event->attributes());
  storable.setCommitString(clean, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&storable);
  Report(cut);
}

QMimeData* TMemo::SelectionAsPlainText() const {
  // Read out a part at a time into UTF-8: half the memory of the selection as
  // one string for the ASCII of the output pane, and no second copy.
  const QTextCursor selection = textCursor();
  const int end = selection.selectionEnd();
  QByteArray text;
  text.reserve(end - selection.selectionStart());
  QTextCursor part(document());
  for (int at = selection.selectionStart(); at < end;) {
    int to = std::min(at + (1 << 16), end);
    if (to < end && document()->characterAt(to - 1).isHighSurrogate()) ++to;  // a pair stays whole
    part.setPosition(at);
    part.setPosition(to, QTextCursor::KeepAnchor);
    QString piece = part.selectedText();
    piece.replace(QChar::ParagraphSeparator, u'\n');
    text += piece.toUtf8();
    at = to;
  }
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/plain"), text);  // read back as UTF-8
  return data;
}

QMimeData* TMemo::createMimeDataFromSelection() const { return SelectionAsPlainText(); }

qint64 TMemo::Capacity() const {
  if (capacityLimit_ >= 0) return capacityLimit_;
  // The document counts positions in int; beyond half of that its layout
  // arithmetic is not to be trusted.
  constexpr qint64 kDocumentLimit = std::numeric_limits<int>::max() / 2;
  constexpr qint64 kBytesPerCharacter = 12;  // text, blocks and layout, measured
  return std::min(kDocumentLimit, platform::AvailableMemoryBytes() / kBytesPerCharacter);
}

void TMemo::ShowSelection(bool visible) {
  QPalette p = palette();
  if (visible) {
    p.setBrush(QPalette::Inactive, QPalette::Highlight,
               p.brush(QPalette::Active, QPalette::Highlight));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText,
               p.brush(QPalette::Active, QPalette::HighlightedText));
  } else {
    p.setBrush(QPalette::Inactive, QPalette::Highlight,
               p.brush(QPalette::Inactive, QPalette::Base));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText,
               p.brush(QPalette::Inactive, QPalette::Text));
  }
  setPalette(p);
}

void TMemo::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  update();  // the focus frame
  viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  update();
  viewport()->update();
}
