// The readout's states and the changes between them, in one table that enter() checks every
// change against and that the diagram in docs/ is drawn from.
#include "core/scale/readoutsession.h"

#include <QMetaEnum>
#include <QStringList>

#include <array>

namespace {

using S = ReadoutState;
using E = ReadoutEvent;
// A marker, not a real step: allowed() lets a row whose source is Any match every state except
// Idle. So the three rows at the end of the table (cancel, error, closed) lead from any started
// step, but never out of Idle. stateName() names it "AnyStep", and diagram() draws it as one
// plaintext node.
constexpr S Any = ReadoutTransition::AnyState;

// Each row is from, event, to. Several rows share a source and an event but have different
// targets, as with NotFound on yes going to AskSearch or FindPort, or Decide on done going to five
// states. The event only labels the arrow: allowed() compares just from and to, and the caller of
// enter() picks the target. The row order sets the order of nodes in diagram(), so moving rows
// changes the generated file even when no change is added or removed.
constexpr std::array kTransitions{
    // Starting over: the first start, or a new start from the end of the last session.
    ReadoutTransition{S::Idle, E::Start, S::FindPort},
    ReadoutTransition{S::Close, E::Start, S::FindPort},
    ReadoutTransition{S::WindowOpen, E::Start, S::FindPort},
    // Finding the scale.
    ReadoutTransition{S::FindPort, E::Done, S::ReadSerial},
    ReadoutTransition{S::FindPort, E::Error, S::SearchPorts},
    ReadoutTransition{S::FindPort, E::Lost, S::NotFound},
    ReadoutTransition{S::SearchPorts, E::Answer, S::FindPort},
    ReadoutTransition{S::SearchPorts, E::Done, S::FindPort},
    ReadoutTransition{S::NotFound, E::No, S::Close},
    ReadoutTransition{S::NotFound, E::Yes, S::AskSearch},
    ReadoutTransition{S::NotFound, E::Yes, S::FindPort},
    ReadoutTransition{S::AskSearch, E::Yes, S::SearchPorts},
    ReadoutTransition{S::AskSearch, E::No, S::FindPort},
    ReadoutTransition{S::ReadSerial, E::Answer, S::ReadClock},
    ReadoutTransition{S::ReadSerial, E::NoAnswer, S::NoSerial},
    ReadoutTransition{S::NoSerial, E::Yes, S::SearchPorts},
    ReadoutTransition{S::NoSerial, E::Yes, S::FindPort},
    ReadoutTransition{S::NoSerial, E::No, S::Close},
    // Identification.
    ReadoutTransition{S::ReadClock, E::Answer, S::AskSetClock},
    ReadoutTransition{S::ReadClock, E::Answer, S::ReadVersion},
    ReadoutTransition{S::ReadClock, E::Lost, S::NotFound},
    ReadoutTransition{S::AskSetClock, E::Yes, S::SetClock},
    ReadoutTransition{S::AskSetClock, E::No, S::ReadVersion},
    ReadoutTransition{S::SetClock, E::Answer, S::ReadVersion},
    ReadoutTransition{S::SetClock, E::Lost, S::NotFound},
    ReadoutTransition{S::ReadVersion, E::Answer, S::CompareVersion},
    ReadoutTransition{S::ReadVersion, E::NoAnswer, S::LineFault},
    ReadoutTransition{S::ReadVersion, E::Lost, S::NotFound},
    ReadoutTransition{S::CompareVersion, E::Done, S::ReadOffset},
    ReadoutTransition{S::CompareVersion, E::Done, S::ListOldScale},
    ReadoutTransition{S::ReadOffset, E::Answer, S::ListHeaders},
    ReadoutTransition{S::ReadOffset, E::NoAnswer, S::LineFault},
    ReadoutTransition{S::ReadOffset, E::Lost, S::NotFound},
    ReadoutTransition{S::LineFault, E::Yes, S::FindPort},
    ReadoutTransition{S::LineFault, E::No, S::Close},
    // The series list.
    ReadoutTransition{S::ListHeaders, E::Done, S::Decide},
    ReadoutTransition{S::ListHeaders, E::Done, S::DebugTools},
    ReadoutTransition{S::ListHeaders, E::Error, S::LineFault},
    ReadoutTransition{S::ListHeaders, E::Lost, S::NotFound},
    ReadoutTransition{S::ListHeaders, E::Tool, S::StoreAll},
    ReadoutTransition{S::ListHeaders, E::Tool, S::WindowOpen},
    ReadoutTransition{S::ListOldScale, E::Done, S::ConfirmOldScale},
    ReadoutTransition{S::ListOldScale, E::Done, S::Decide},
    ReadoutTransition{S::ListOldScale, E::Error, S::LineFault},
    ReadoutTransition{S::ListOldScale, E::Lost, S::NotFound},
    ReadoutTransition{S::ListOldScale, E::Tool, S::StoreAll},
    ReadoutTransition{S::ListOldScale, E::Tool, S::WindowOpen},
    ReadoutTransition{S::ConfirmOldScale, E::Yes, S::Decide},
    ReadoutTransition{S::ConfirmOldScale, E::No, S::Close},
    ReadoutTransition{S::DebugTools, E::Done, S::WindowOpen},
    // Deciding.
    ReadoutTransition{S::Decide, E::Done, S::ParameterMode},
    ReadoutTransition{S::Decide, E::Done, S::AskKeepBoth},
    ReadoutTransition{S::Decide, E::Done, S::AskStoreNew},
    ReadoutTransition{S::Decide, E::Done, S::AskNewScale},
    ReadoutTransition{S::Decide, E::Done, S::Telling},
    ReadoutTransition{S::Decide, E::Lost, S::FindPort},
    ReadoutTransition{S::AskKeepBoth, E::Answer, S::AskStoreNew},
    ReadoutTransition{S::AskKeepBoth, E::Answer, S::AskNewScale},
    ReadoutTransition{S::AskKeepBoth, E::Answer, S::Telling},
    ReadoutTransition{S::AskKeepBoth, E::Lost, S::FindPort},
    ReadoutTransition{S::AskStoreNew, E::Yes, S::StoreAll},
    ReadoutTransition{S::AskStoreNew, E::No, S::Close},
    ReadoutTransition{S::AskNewScale, E::Yes, S::StoreAll},
    ReadoutTransition{S::AskNewScale, E::Yes, S::AskStartDate},
    ReadoutTransition{S::AskNewScale, E::No, S::Close},
    ReadoutTransition{S::AskStartDate, E::Yes, S::StoreSinceDate},
    ReadoutTransition{S::AskStartDate, E::No, S::Close},
    ReadoutTransition{S::AskStartDate, E::Error, S::Telling},
    ReadoutTransition{S::ParameterMode, E::Closed, S::Close},
    // Downloading and storing.
    ReadoutTransition{S::StoreAll, E::Done, S::Telling},
    ReadoutTransition{S::StoreAll, E::Done, S::WindowOpen},
    ReadoutTransition{S::StoreAll, E::NoAnswer, S::AskRetryDownload},
    ReadoutTransition{S::StoreAll, E::Lost, S::AskRetryDownload},
    ReadoutTransition{S::StoreSinceDate, E::Done, S::Telling},
    ReadoutTransition{S::StoreSinceDate, E::NoAnswer, S::AskRetryDownload},
    ReadoutTransition{S::StoreSinceDate, E::Lost, S::AskRetryDownload},
    ReadoutTransition{S::ShowSeries, E::Done, S::WindowOpen},
    ReadoutTransition{S::ShowSeries, E::Error, S::Telling},
    ReadoutTransition{S::AskRetryDownload, E::Yes, S::FindPort},
    ReadoutTransition{S::AskRetryDownload, E::No, S::Close},
    ReadoutTransition{S::Telling, E::Done, S::Close},
    ReadoutTransition{S::Telling, E::Done, S::WindowOpen},
    ReadoutTransition{S::Telling, E::Done, S::StoreAll},
    ReadoutTransition{S::Telling, E::Done, S::StoreSinceDate},
    ReadoutTransition{S::Telling, E::Error, S::AskRetryDownload},
    // The debug tools of the open window.
    ReadoutTransition{S::WindowOpen, E::Tool, S::StoreAll},
    ReadoutTransition{S::WindowOpen, E::Tool, S::ListHeaders},
    ReadoutTransition{S::WindowOpen, E::Tool, S::ListOldScale},
    ReadoutTransition{S::WindowOpen, E::Tool, S::ShowSeries},
    // From every step.
    ReadoutTransition{Any, E::Cancel, S::Close},
    ReadoutTransition{Any, E::Error, S::Telling},
    ReadoutTransition{Any, E::Closed, S::Idle},
};

} // namespace

// The table is copied into a QList once, on the first call, as a function-local static. Every
// caller then gets a reference to that same list, which lives until the program ends.
const QList<ReadoutTransition>& ReadoutSession::transitions()
{
    static const QList<ReadoutTransition> all(kTransitions.begin(), kTransitions.end());
    return all;
}

// Scans the whole table, so its cost grows with the number of rows; the event is ignored.
// Examples: allowed(ReadSerial, Telling) is true through the Any/error row, though no ReadSerial
// row leads there. allowed(Close, Idle) is true through Any/closed. allowed(Idle, Close) is false,
// because Idle's only row leads to FindPort and Any rows do not apply to Idle.
bool ReadoutSession::allowed(ReadoutState from, ReadoutState to)
{
    for (const ReadoutTransition& t : kTransitions)
        if ((t.from == from || (t.from == Any && from != S::Idle)) && t.to == to) return true;
    return false;
}

// Gives the identifier used for log text and as the node name in diagram(). The names must stay
// distinct, because diagram() joins edges to nodes by these strings. A state missing from the
// switch falls through to the last line.
QString ReadoutSession::stateName(ReadoutState s)
{
    switch (s) {
    case S::FindPort:
        return QStringLiteral("FindPort");
    case S::NotFound:
        return QStringLiteral("NotFound");
    case S::ReadSerial:
        return QStringLiteral("ReadSerial");
    case S::NoSerial:
        return QStringLiteral("NoSerial");
    case S::DebugTools:
        return QStringLiteral("DebugTools");
    case S::StoreAll:
        return QStringLiteral("StoreAll");
    case S::StoreSinceDate:
        return QStringLiteral("StoreSinceDate");
    case S::ListOldScale:
        return QStringLiteral("ListOldScale");
    case S::ReadVersion:
        return QStringLiteral("ReadVersion");
    case S::CompareVersion:
        return QStringLiteral("CompareVersion");
    case S::ListHeaders:
        return QStringLiteral("ListHeaders");
    case S::Decide:
        return QStringLiteral("Decide");
    case S::ReadClock:
        return QStringLiteral("ReadClock");
    case S::ReadOffset:
        return QStringLiteral("ReadOffset");
    case S::ParameterMode:
        return QStringLiteral("ParameterMode");
    case S::SearchPorts:
        return QStringLiteral("SearchPorts");
    case S::LineFault:
        return QStringLiteral("LineFault");
    case S::ShowSeries:
        return QStringLiteral("ShowSeries");
    case S::Idle:
        return QStringLiteral("Idle");
    case S::WindowOpen:
        return QStringLiteral("WindowOpen");
    case S::AskSearch:
        return QStringLiteral("AskSearch");
    case S::AskSetClock:
        return QStringLiteral("AskSetClock");
    case S::SetClock:
        return QStringLiteral("SetClock");
    case S::ConfirmOldScale:
        return QStringLiteral("ConfirmOldScale");
    case S::AskKeepBoth:
        return QStringLiteral("AskKeepBoth");
    case S::AskStoreNew:
        return QStringLiteral("AskStoreNew");
    case S::AskNewScale:
        return QStringLiteral("AskNewScale");
    case S::AskStartDate:
        return QStringLiteral("AskStartDate");
    case S::AskRetryDownload:
        return QStringLiteral("AskRetryDownload");
    case S::Telling:
        return QStringLiteral("Telling");
    case S::Close:
        return QStringLiteral("Close");
    }
    // Any prints as "AnyStep"; any other value outside the switch prints as its enum number, so it
    // still forms a node in the diagram.
    return s == Any ? QStringLiteral("AnyStep") : QString::number(int(s));
}

// Gives the edge labels for diagram(). A value outside the switch yields an empty string, which
// draws an arrow with an empty label.
QString ReadoutSession::eventName(ReadoutEvent e)
{
    switch (e) {
    case E::Start:
        return QStringLiteral("start");
    case E::Done:
        return QStringLiteral("done");
    case E::Answer:
        return QStringLiteral("answer");
    case E::NoAnswer:
        return QStringLiteral("no answer");
    case E::Lost:
        return QStringLiteral("lost");
    case E::Yes:
        return QStringLiteral("yes");
    case E::No:
        return QStringLiteral("no");
    case E::Error:
        return QStringLiteral("error");
    case E::Cancel:
        return QStringLiteral("cancel");
    case E::Tool:
        return QStringLiteral("tool");
    case E::Closed:
        return QStringLiteral("closed");
    }
    return QString();
}

// Builds Graphviz dot text in three parts: the header and graph defaults, then one node line per
// state, then one edge line per table row, and finally the closing brace. The label of each node
// carries both the state name and its enum number. The output depends only on the table and on
// onlyWaits(), waits() and ends(), so the same table always yields the same text.
QString ReadoutSession::diagram()
{
    // States in the order of their first appearance in the table, so that the file changes
    // only where the table does.
    QList<ReadoutState> states;
    // Both ends of each row are collected in table order, and repeats are skipped. For example,
    // the first row adds Idle and FindPort, and the second row adds only Close. Any enters the
    // list at the first row that has it as source, which is the cancel row near the end.
    for (const ReadoutTransition& t : kTransitions)
        for (ReadoutState s : {t.from, t.to})
            if (!states.contains(s)) states << s;
    // The leading lines start with "//", which dot reads as comments; they tell how to rewrite and
    // render the file.
    QString dot = QStringLiteral(
        "// Generated from the readout session's transition table (src/core/scale/readouttransitions.cpp).\n"
        "// Rewrite it with FLOKA_UPDATE_DIAGRAM=1 ctest -R readout_diagram; draw it with\n"
        "// dot -Tsvg docs/readout-states.dot -o docs/readout-states.svg\n"
        "digraph readout {\n"
        "    rankdir=TB;\n"
        "    node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
        "    edge [fontname=\"Helvetica\", fontsize=10];\n");
    // The node style is picked in this order. Any is drawn plaintext. A state for which
    // onlyWaits() or waits() is true is drawn dashed with a "waits for an answer" line. A state
    // for which ends() is true, or Idle, gets a double octagon. Every other state is a plain
    // rounded box. Because the waiting test comes first, a state that both waits and ends is drawn
    // as waiting.
    for (ReadoutState s : states) {
        QString attrs;
        if (s == Any)
            attrs = QStringLiteral("label=\"any step\", shape=plaintext");
        else if (onlyWaits(s) || waits(s))
            attrs = QStringLiteral("label=\"%1 (%2)\\nwaits for an answer\", style=\"rounded,dashed\"")
                        .arg(stateName(s))
                        .arg(int(s));
        else if (ends(s) || s == S::Idle)
            attrs = QStringLiteral("label=\"%1 (%2)\", shape=doubleoctagon").arg(stateName(s)).arg(int(s));
        else
            attrs = QStringLiteral("label=\"%1 (%2)\"").arg(stateName(s)).arg(int(s));
        // The node id is the bare state name, unquoted. The edges below use the same names, so the
        // two line up only while stateName() is used for both.
        dot += QStringLiteral("    %1 [%2];\n").arg(stateName(s), attrs);
    }
    // There is one arrow per row, so a pair linked by two events gets two arrows. For example,
    // SearchPorts to FindPort is drawn once for "answer" and once for "done".
    for (const ReadoutTransition& t : kTransitions)
        dot += QStringLiteral("    %1 -> %2 [label=\"%3\"];\n")
                   .arg(stateName(t.from), stateName(t.to), eventName(t.event));
    dot += QStringLiteral("}\n");
    return dot;
}
