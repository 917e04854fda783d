// The tables of the link document's session and close and of the program's
// end are written twice: in the code, which acts on them, and in
// ARCHITECTURE.md, which a developer reads. They must say the same, cell for
// cell: reaction, condition, the state entered and what is done there. And
// the code acts on nothing else: each state is written by its dispatcher
// alone.

#include "link/LinkDialog.h"

#include "core/MdiMainWindow.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace {

using State = LinkDialogStates::State;
using Event = LinkDialogStates::Event;
using Reaction = LinkDialogStates::Reaction;
using Condition = LinkDialogStates::Condition;
using Action = LinkDialogStates::Action;
using Outcome = LinkDialogStates::Outcome;
using Cell = LinkDialogStates::Cell;
using ProgramEnd = mek::MdiMainWindow::ProgramEnd;
using EndEvent = mek::MdiMainWindow::EndEvent;
using EndAction = mek::MdiMainWindow::EndAction;

const State STATES[] = {State::Open, State::Stopping, State::Lost, State::Detaching, State::TearingDown, State::Asking,
    State::Closing, State::CloseHeld, State::ReadyAnswered, State::ReadyUnasked, State::Closed};
const Event EVENTS[] = {Event::Close, Event::Accepted, Event::Cancelled, Event::Stop, Event::StopEnded, Event::Lost,
    Event::TeardownTurn, Event::PortGoing, Event::ReleaseTurn, Event::TeardownEnded, Event::SessionEnded,
    Event::CloseTurn, Event::ProgramStays};
const ProgramEnd ENDS[] = {ProgramEnd::Running, ProgramEnd::InTurn, ProgramEnd::Waiting, ProgramEnd::Ended};
const EndEvent END_EVENTS[] = {EndEvent::CloseAsked, EndEvent::DocumentUnderWay, EndEvent::DocumentReady,
    EndEvent::TurnsAgain, EndEvent::DocumentStays, EndEvent::AllClosed};

QString name(State state)
{
    switch (state)
    {
    case State::Open: return "Open";
    case State::Stopping: return "Stopping";
    case State::Lost: return "Lost";
    case State::Detaching: return "Detaching";
    case State::TearingDown: return "TearingDown";
    case State::Asking: return "Asking";
    case State::Closing: return "Closing";
    case State::CloseHeld: return "CloseHeld";
    case State::ReadyAnswered: return "ReadyAnswered";
    case State::ReadyUnasked: return "ReadyUnasked";
    case State::Closed: return "Closed";
    }
    return "?";
}

QString name(Event event)
{
    switch (event)
    {
    case Event::Close: return "Close";
    case Event::Accepted: return "Accepted";
    case Event::Cancelled: return "Cancelled";
    case Event::Stop: return "Stop";
    case Event::StopEnded: return "StopEnded";
    case Event::Lost: return "Lost";
    case Event::TeardownTurn: return "TeardownTurn";
    case Event::PortGoing: return "PortGoing";
    case Event::ReleaseTurn: return "ReleaseTurn";
    case Event::TeardownEnded: return "TeardownEnded";
    case Event::SessionEnded: return "SessionEnded";
    case Event::CloseTurn: return "CloseTurn";
    case Event::ProgramStays: return "ProgramStays";
    }
    return "?";
}

QString name(Reaction reaction)
{
    switch (reaction)
    {
    case Reaction::Take: return "Take";
    case Reaction::Refuse: return "Refuse";
    case Reaction::Hold: return "Hold";
    case Reaction::Ignore: return "Ignore";
    }
    return "?";
}

/// As ARCHITECTURE.md words it: "Take if <condition>, else ...".
QString name(Condition condition)
{
    switch (condition)
    {
    case Condition::None: return "";
    case Condition::NoStepRuns: return "no step runs";
    case Condition::InterfaceOpen: return "the interface is open";
    case Condition::RemoteMode: return "in remote mode";
    case Condition::UntoldLossInRemoteMode: return "a loss untold, in remote mode";
    case Condition::ProgramEnding: return "the program ends";
    }
    return "?";
}

QString name(Action action)
{
    switch (action)
    {
    case Action::None: return "";
    case Action::Ask: return "Ask";
    case Action::HoldClose: return "HoldClose";
    case Action::StopThenClose: return "StopThenClose";
    case Action::CloseNow: return "CloseNow";
    case Action::StayOpen: return "StayOpen";
    case Action::StayToEndLoss: return "StayToEndLoss";
    case Action::StopSession: return "StopSession";
    case Action::NoteLoss: return "NoteLoss";
    case Action::NoteLossAndWait: return "NoteLossAndWait";
    case Action::TearDownThenTell: return "TearDownThenTell";
    case Action::TellLoss: return "TellLoss";
    case Action::ReleaseAfterOperation: return "ReleaseAfterOperation";
    case Action::TearDownThenRelease: return "TearDownThenRelease";
    case Action::Release: return "Release";
    case Action::GoOnAfterTeardown: return "GoOnAfterTeardown";
    case Action::CloseAfterTeardown: return "CloseAfterTeardown";
    case Action::BeReady: return "BeReady";
    case Action::CloseOnceNoBox: return "CloseOnceNoBox";
    case Action::CloseWindow: return "CloseWindow";
    }
    return "?";
}

QString name(ProgramEnd end)
{
    switch (end)
    {
    case ProgramEnd::Running: return "Running";
    case ProgramEnd::InTurn: return "InTurn";
    case ProgramEnd::Waiting: return "Waiting";
    case ProgramEnd::Ended: return "Ended";
    }
    return "?";
}

QString name(EndEvent event)
{
    switch (event)
    {
    case EndEvent::CloseAsked: return "CloseAsked";
    case EndEvent::DocumentUnderWay: return "DocumentUnderWay";
    case EndEvent::DocumentReady: return "DocumentReady";
    case EndEvent::TurnsAgain: return "TurnsAgain";
    case EndEvent::DocumentStays: return "DocumentStays";
    case EndEvent::AllClosed: return "AllClosed";
    }
    return "?";
}

QString name(EndAction action)
{
    switch (action)
    {
    case EndAction::None: return "";
    case EndAction::CloseInTurn: return "CloseInTurn";
    case EndAction::Wait: return "Wait";
    case EndAction::TurnsOnceNoBox: return "TurnsOnceNoBox";
    case EndAction::Stay: return "Stay";
    case EndAction::CloseWindow: return "CloseWindow";
    }
    return "?";
}

/// "Take: Asking, Ask", "Hold: Open", "Refuse": the state entered and the
/// action only where something is done.
QString outcomeText(const Outcome& outcome)
{
    if (outcome.reaction == Reaction::Refuse || outcome.reaction == Reaction::Ignore)
        return name(outcome.reaction);
    QString text = name(outcome.reaction) + ": " + name(outcome.next);
    if (outcome.action != Action::None)
        text += ", " + name(outcome.action);
    return text;
}

/// The cells of a table: [state, event] or [state, column] to the cell's text.
using Cells = std::map<std::pair<QString, QString>, QString>;

QStringList architectureLines()
{
    QFile file(QStringLiteral(SOLVANE_SOURCE_DIR "/ARCHITECTURE.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

/// The rows of the table under the header line head (its columns trimmed,
/// code quotes dropped), up to the first line that is no table row.
QList<QStringList> tableUnder(const QString& head)
{
    const QStringList lines = architectureLines();
    QList<QStringList> rows;
    int index = 0;
    while (index < lines.size() && lines[index].trimmed() != head)
        ++index;
    for (index += 2; index < lines.size() && lines[index].trimmed().startsWith('|'); ++index)
    {
        QStringList cells = lines[index].trimmed().split('|');
        cells.removeFirst();
        cells.removeLast();
        for (QString& cell : cells)
            cell = cell.remove('`').trimmed();
        rows << cells;
    }
    return rows;
}

const QString DOCUMENT_CELLS = "| state | event | if | then | otherwise |";
const QString DOCUMENT_STATES = "| state | session going | close under way | close accepted | loss told |";
const QString PROGRAM_END =
    "| state | CloseAsked | DocumentUnderWay | DocumentReady | TurnsAgain | DocumentStays | AllClosed |";

TEST(LinkDialogStateTableTest, theArchitectureShowsTheDocumentsCellsAsTheCodeHasThem)
{
    const QList<QStringList> rows = tableUnder(DOCUMENT_CELLS);
    ASSERT_FALSE(rows.isEmpty()) << "ARCHITECTURE.md has no table of the link document's cells";
    Cells written;
    for (const QStringList& row : rows)
    {
        ASSERT_EQ(5, row.size()) << row.join('|').toStdString();
        EXPECT_TRUE(written.emplace(std::make_pair(row[0], row[1]), row.mid(2).join('|')).second)
            << "written twice: " << row[0].toStdString() << " + " << row[1].toStdString();
    }
    Cells coded;
    for (const Cell* cell = LinkDialogStates::begin(); cell != LinkDialogStates::end(); ++cell)
    {
        const QString otherwise = cell->condition == Condition::None ? "" : outcomeText(cell->otherwise);
        EXPECT_TRUE(coded
                        .emplace(std::make_pair(name(cell->state), name(cell->event)),
                            QStringList{name(cell->condition), outcomeText(cell->then), otherwise}.join('|'))
                        .second)
            << "a second cell of " << name(cell->state).toStdString() << " + " << name(cell->event).toStdString()
            << " is never reached";
    }
    for (const auto& [key, text] : coded)
        EXPECT_EQ(text, written.count(key) ? written.at(key) : "(not written)")
            << key.first.toStdString() << " + " << key.second.toStdString();
    for (const auto& [key, text] : written)
        EXPECT_TRUE(coded.count(key)) << key.first.toStdString() << " + " << key.second.toStdString()
                                       << " is written, but the code ignores it";
}

// A pair without a cell is ignored; a refusal or an ignoring outcome keeps
// the state, and every state and event of the code is one the table can name.
TEST(LinkDialogStateTableTest, whatIsNotWrittenIsIgnoredAndNothingIgnoredMovesTheState)
{
    std::set<std::pair<State, Event>> listed;
    for (const Cell* cell = LinkDialogStates::begin(); cell != LinkDialogStates::end(); ++cell)
        listed.emplace(cell->state, cell->event);
    for (State state : STATES)
    {
        for (Event event : EVENTS)
        {
            const Cell cell = LinkDialogStates::cell(state, event);
            EXPECT_EQ(state, cell.state);
            EXPECT_EQ(event, cell.event);
            if (!listed.count({state, event}))
                EXPECT_EQ("Ignore", outcomeText(cell.then))
                    << name(state).toStdString() << " + " << name(event).toStdString();
            for (const Outcome& outcome : {cell.then, cell.otherwise})
                if (outcome.reaction == Reaction::Refuse || outcome.reaction == Reaction::Ignore)
                    EXPECT_TRUE(outcome.next == state && outcome.action == Action::None)
                        << name(state).toStdString() << " + " << name(event).toStdString();
        }
    }
}

TEST(LinkDialogStateTableTest, theArchitectureShowsTheGroupsOfTheDocumentsStates)
{
    const QList<QStringList> rows = tableUnder(DOCUMENT_STATES);
    ASSERT_FALSE(rows.isEmpty()) << "ARCHITECTURE.md has no table of the link document's states";
    std::map<QString, QStringList> written;
    for (const QStringList& row : rows)
    {
        ASSERT_EQ(5, row.size()) << row.join('|').toStdString();
        written[row[0]] = row.mid(1);
    }
    EXPECT_EQ(std::size(STATES), written.size()) << "not every state is in the written table";
    const auto mark = [](bool in) { return QString(in ? "yes" : "-"); };
    for (State state : STATES)
    {
        const LinkDialogStates::StateRow& row = LinkDialogStates::row(state);
        EXPECT_EQ(state, row.state);
        const QStringList coded{
            mark(row.sessionGoing), mark(row.closeUnderWay), mark(row.closeAccepted), mark(row.tellsLoss)};
        EXPECT_EQ(coded, written[name(state)]) << name(state).toStdString();
    }
}

TEST(LinkDialogStateTableTest, theArchitectureShowsTheProgramsEndAsTheMainWindowHasIt)
{
    const QList<QStringList> rows = tableUnder(PROGRAM_END);
    ASSERT_FALSE(rows.isEmpty()) << "ARCHITECTURE.md has no table of the program's end";
    std::map<QString, QStringList> written;
    for (const QStringList& row : rows)
    {
        ASSERT_EQ(1 + int(std::size(END_EVENTS)), row.size()) << row.join('|').toStdString();
        written[row[0]] = row.mid(1);
    }
    EXPECT_EQ(std::size(ENDS), written.size()) << "not every state of the program's end is in the written table";
    for (ProgramEnd end : ENDS)
    {
        QStringList coded;
        for (EndEvent event : END_EVENTS)
        {
            const mek::MdiMainWindow::EndCell* cell = mek::MdiMainWindow::endCell(end, event);
            if (!cell)
            {
                coded << "-";
                continue;
            }
            EXPECT_TRUE(cell->state == end && cell->event == event);
            const QString next = name(cell->next);
            coded << (cell->action == EndAction::None ? next : next + ", " + name(cell->action));
        }
        EXPECT_EQ(coded, written[name(end)]) << name(end).toStdString();
    }
}

/// The lines of the project's file path (relative to the source tree) that
/// assign to member: "member = ...", not "member == ...".
QStringList assignments(const QString& path, const QString& member)
{
    QFile file(QStringLiteral(SOLVANE_SOURCE_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {"cannot read " + path};
    const QRegularExpression assignment("\\b" + member + "\\s*=(?!=)");
    QStringList found;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (int index = 0; index < lines.size(); ++index)
        if (assignment.match(lines[index]).hasMatch())
            found << QString("%1:%2: %3").arg(path).arg(index + 1).arg(lines[index].trimmed());
    return found;
}

// Each state changes in one place, its dispatcher, the table deciding: no
// other code writes it.
TEST(LinkDialogStateTableTest, eachStateIsWrittenByItsDispatcherAlone)
{
    QStringList documentWrites;
    for (const QString& path : {"src/link/LinkDialog.cpp", "src/link/LinkDialogSteps.cpp"})
        documentWrites << assignments(path, "_state");
    EXPECT_EQ(QStringList{"src/link/LinkDialog.cpp: _state = outcome.next;"},
        documentWrites.replaceInStrings(QRegularExpression(":\\d+:"), ":"))
        << "the link document's state is written outside LinkDialog::dispatch";
    QStringList endWrites = assignments("lumora/mek/src/core/MdiMainWindow.cpp", "_end");
    EXPECT_EQ(QStringList{"lumora/mek/src/core/MdiMainWindow.cpp: _end = cell->next;"},
        endWrites.replaceInStrings(QRegularExpression(":\\d+:"), ":"))
        << "the program's end is written outside MdiMainWindow::dispatch";
}

} // namespace
