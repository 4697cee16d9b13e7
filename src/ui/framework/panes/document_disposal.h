#pragma once
// Documents destroyed on a thread of their own: freeing the blocks of a text
// of a hundred megabytes would hold the interface thread for a second or more.
//
//   old->setParent(nullptr);      // no longer a pane's, nor shown
//   DisposeDocument(old);
//   ...
//   WaitForDisposals();           // before the application's fonts go
class QTextDocument;

// Takes `document`, which has no parent and is no pane's any more.
void DisposeDocument(QTextDocument* document);
// Returns once every document handed over is destroyed.
void WaitForDisposals();
