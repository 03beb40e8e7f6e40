#pragma once
// Notices: what the user must know about, shown in the window's notice area
// (a folder that vanished or cannot be read, a folder that will not update
// live, a file no application opens, a launch that failed) and written to the
// log as well.
//
// Any layer raises a notice with ShowNotice; the layer that draws the notice
// area assigns the one sink (SetNoticeSink) and so hears every notice. Before
// a sink is assigned (tests of the lower layers, start-up) notices only reach
// the log, and the newest ones are kept for a sink assigned later.
//
// Threads: ShowNotice may be called from any thread; the sink always runs on
// the GUI thread.

#include <QString>
#include <QStringList>
#include <functional>

namespace dizad::toolkit {

enum class TNoticeKind { Info, Warning, Error };

struct TNotice {
  QString Text;
  TNoticeKind Kind = TNoticeKind::Warning;
};

// Logs the text and hands the notice to the sink on the GUI thread. Any thread.
void ShowNotice(const QString& Text, TNoticeKind Kind = TNoticeKind::Warning);

// Assigns the sink (an empty function removes it). Notices raised before a
// sink existed are handed to it at once, oldest first. GUI thread.
void SetNoticeSink(std::function<void(const TNotice&)> Sink);

// The texts of the notices raised so far, oldest first (the newest 100):
// for tests. Any thread.
QStringList NoticeHistory();

}  // namespace dizad::toolkit
