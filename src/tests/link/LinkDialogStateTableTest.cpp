// The tables of the link document's session and close, of its loss and of
// the program's end are written twice: in the code, which acts on them, and in
// ARCHITECTURE.md, which a developer reads. They must say the same, cell for
// cell: reaction, condition, the state entered and what is done there. And
// the code acts on nothing else: each state is written by its dispatcher
// alone, and what follows is the cell's, never a function kept beside it.

#include "link/LinkDialog.h"

#include "core/MdiMainWindow.h"

#include <QDir>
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
using Loss = LinkDialogStates::Loss;
using LossEvent = LinkDialogStates::LossEvent;
using LossAction = LinkDialogStates::LossAction;
using LossOutcome = LinkDialogStates::LossOutcome;
using LossCell = LinkDialogStates::LossCell;

const State STATES[] = {State::Open, State::Stopping, State::Lost, State::Detaching, State::TearingDownToTell,
    State::TearingDownToRelease, State::Asking, State::Closing, State::CloseDeferred, State::ReadyAnswered,
    State::ReadyUnasked, State::Closed};
const Event EVENTS[] = {Event::Close, Event::Accepted, Event::Cancelled, Event::Stop, Event::StopEnded, Event::Lost,
    Event::TeardownTurn, Event::PortGoing, Event::ReleaseTurn, Event::TeardownEnded, Event::SessionEnded,
    Event::CloseTurn, Event::ProgramStays};
const ProgramEnd ENDS[] = {ProgramEnd::Running, ProgramEnd::InTurn, ProgramEnd::Awaiting, ProgramEnd::Ended};
const EndEvent END_EVENTS[] = {EndEvent::CloseAsked, EndEvent::DocumentUnderWay, EndEvent::DocumentReady,
    EndEvent::TurnsAgain, EndEvent::DocumentStays, EndEvent::AllClosed};
const Reaction REACTIONS[] = {Reaction::Take, Reaction::Refuse, Reaction::Defer, Reaction::Ignore};
const Action ACTIONS[] = {Action::None, Action::Ask, Action::DeferClose, Action::StopThenClose, Action::CloseNow,
    Action::StayOpen, Action::StayToEndLoss, Action::StopSession, Action::NoteLoss, Action::NoteLossThenTeardownTurn,
    Action::TearDown, Action::TellLoss, Action::ReleaseAfterOperation, Action::Release, Action::CloseAfterTeardown,
    Action::BeReady, Action::CloseOnceNoBox, Action::CloseSubWindow};
const EndAction END_ACTIONS[] = {EndAction::None, EndAction::CloseInTurn, EndAction::Await, EndAction::TurnsOnceNoBox,
    EndAction::Stay, EndAction::CloseWindow};
const Loss LOSSES[] = {Loss::None, Loss::Untold, Loss::Told};
const LossEvent LOSS_EVENTS[] = {LossEvent::Noticed, LossEvent::TellAsked, LossEvent::TellTurn, LossEvent::DialogTold,
    LossEvent::CloseAccepted, LossEvent::Start};
const LossAction LOSS_ACTIONS[] = {LossAction::None, LossAction::TellOnceNoBox, LossAction::Tell};

QString name(State state)
{
    switch (state)
    {
    case State::Open: return "Open";
    case State::Stopping: return "Stopping";
    case State::Lost: return "Lost";
    case State::Detaching: return "Detaching";
    case State::TearingDownToTell: return "TearingDownToTell";
    case State::TearingDownToRelease: return "TearingDownToRelease";
    case State::Asking: return "Asking";
    case State::Closing: return "Closing";
    case State::CloseDeferred: return "CloseDeferred";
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
    case Reaction::Defer: return "Defer";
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
    case Condition::StateTellsLoss: return "the state tells a loss, the program does not end";
    }
    return "?";
}

QString name(Action action)
{
    switch (action)
    {
    case Action::None: return "";
    case Action::Ask: return "Ask";
    case Action::DeferClose: return "DeferClose";
    case Action::StopThenClose: return "StopThenClose";
    case Action::CloseNow: return "CloseNow";
    case Action::StayOpen: return "StayOpen";
    case Action::StayToEndLoss: return "StayToEndLoss";
    case Action::StopSession: return "StopSession";
    case Action::NoteLoss: return "NoteLoss";
    case Action::NoteLossThenTeardownTurn: return "NoteLossThenTeardownTurn";
    case Action::TearDown: return "TearDown";
    case Action::TellLoss: return "TellLoss";
    case Action::ReleaseAfterOperation: return "ReleaseAfterOperation";
    case Action::Release: return "Release";
    case Action::CloseAfterTeardown: return "CloseAfterTeardown";
    case Action::BeReady: return "BeReady";
    case Action::CloseOnceNoBox: return "CloseOnceNoBox";
    case Action::CloseSubWindow: return "CloseSubWindow";
    }
    return "?";
}

QString name(ProgramEnd end)
{
    switch (end)
    {
    case ProgramEnd::Running: return "Running";
    case ProgramEnd::InTurn: return "InTurn";
    case ProgramEnd::Awaiting: return "Awaiting";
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
    case EndAction::Await: return "Await";
    case EndAction::TurnsOnceNoBox: return "TurnsOnceNoBox";
    case EndAction::Stay: return "Stay";
    case EndAction::CloseWindow: return "CloseWindow";
    }
    return "?";
}

QString name(Loss loss)
{
    switch (loss)
    {
    case Loss::None: return "None";
    case Loss::Untold: return "Untold";
    case Loss::Told: return "Told";
    }
    return "?";
}

QString name(LossEvent event)
{
    switch (event)
    {
    case LossEvent::Noticed: return "Noticed";
    case LossEvent::TellAsked: return "TellAsked";
    case LossEvent::TellTurn: return "TellTurn";
    case LossEvent::DialogTold: return "DialogTold";
    case LossEvent::CloseAccepted: return "CloseAccepted";
    case LossEvent::Start: return "Start";
    }
    return "?";
}

QString name(LossAction action)
{
    switch (action)
    {
    case LossAction::None: return "";
    case LossAction::TellOnceNoBox: return "TellOnceNoBox";
    case LossAction::Tell: return "Tell";
    }
    return "?";
}

/// "Take: Asking, Ask", "Defer: Open", "Refuse": the state entered and the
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

/// "Told, Tell", "None": the loss entered and the action where something
/// is done; "Ignore" where neither happens.
QString outcomeText(Loss loss, const LossOutcome& outcome)
{
    if (outcome.next == loss && outcome.action == LossAction::None)
        return "Ignore";
    QString text = name(outcome.next);
    if (outcome.action != LossAction::None)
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
const QString LOSS_CELLS = "| loss | event | if | then | otherwise |";
const QString DOCUMENT_STATES = "| state | session going | close under way | close accepted | loss told |";
const QString PROGRAM_END =
    "| state | CloseAsked | DocumentUnderWay | DocumentReady | TurnsAgain | DocumentStays | AllClosed |";

/// The cells a table of ARCHITECTURE.md writes (state or loss, event, if,
/// then, otherwise), each pair once.
Cells writtenCells(const QList<QStringList>& rows)
{
    Cells written;
    for (const QStringList& row : rows)
    {
        if (row.size() != 5)
        {
            ADD_FAILURE() << "not a row of five cells: " << row.join('|').toStdString();
            continue;
        }
        EXPECT_TRUE(written.emplace(std::make_pair(row[0], row[1]), row.mid(2).join('|')).second)
            << "written twice: " << row[0].toStdString() << " + " << row[1].toStdString();
    }
    return written;
}

/// Adds the cell of state + event to coded (its condition, then and
/// otherwise); a second cell of one pair is one the code never reaches.
void addCodedCell(Cells& coded, const QString& state, const QString& event, const QString& text)
{
    EXPECT_TRUE(coded.emplace(std::make_pair(state, event), text).second)
        << "a second cell of " << state.toStdString() << " + " << event.toStdString() << " is never reached";
}

/// Cell for cell: what the code has is written, and nothing else is.
void expectWrittenAsCoded(const Cells& coded, const Cells& written)
{
    for (const auto& [key, text] : coded)
        EXPECT_EQ(text, written.count(key) ? written.at(key) : "(not written)")
            << key.first.toStdString() << " + " << key.second.toStdString();
    for (const auto& [key, text] : written)
        EXPECT_TRUE(coded.count(key)) << key.first.toStdString() << " + " << key.second.toStdString()
                                       << " is written, but the code ignores it";
}

TEST(LinkDialogStateTableTest, theArchitectureShowsTheDocumentsCellsAsTheCodeHasThem)
{
    const QList<QStringList> rows = tableUnder(DOCUMENT_CELLS);
    ASSERT_FALSE(rows.isEmpty()) << "ARCHITECTURE.md has no table of the link document's cells";
    Cells coded;
    for (const Cell* cell = LinkDialogStates::begin(); cell != LinkDialogStates::end(); ++cell)
    {
        const QString otherwise = cell->condition == Condition::None ? "" : outcomeText(cell->otherwise);
        addCodedCell(coded, name(cell->state), name(cell->event),
            QStringList{name(cell->condition), outcomeText(cell->then), otherwise}.join('|'));
    }
    expectWrittenAsCoded(coded, writtenCells(rows));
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
            {
                EXPECT_EQ("Ignore", outcomeText(cell.then))
                    << name(state).toStdString() << " + " << name(event).toStdString();
            }
            for (const Outcome& outcome : {cell.then, cell.otherwise})
            {
                if (outcome.reaction == Reaction::Refuse || outcome.reaction == Reaction::Ignore)
                {
                    EXPECT_TRUE(outcome.next == state && outcome.action == Action::None)
                        << name(state).toStdString() << " + " << name(event).toStdString();
                }
            }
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

TEST(LinkDialogStateTableTest, theArchitectureShowsTheLossAsTheCodeHasIt)
{
    const QList<QStringList> rows = tableUnder(LOSS_CELLS);
    ASSERT_FALSE(rows.isEmpty()) << "ARCHITECTURE.md has no table of the loss";
    Cells coded;
    for (const LossCell* cell = LinkDialogStates::lossBegin(); cell != LinkDialogStates::lossEnd(); ++cell)
    {
        const QString then = outcomeText(cell->loss, cell->then);
        const QString otherwise = cell->condition == Condition::None ? "" : outcomeText(cell->loss, cell->otherwise);
        addCodedCell(coded, name(cell->loss), name(cell->event), QStringList{name(cell->condition), then, otherwise}.join('|'));
    }
    expectWrittenAsCoded(coded, writtenCells(rows));
}

// As in the document's table: a pair of loss and event without a cell keeps
// the loss and does nothing.
TEST(LinkDialogStateTableTest, whatTheLossTableDoesNotListKeepsTheLoss)
{
    std::set<std::pair<Loss, LossEvent>> listed;
    for (const LossCell* cell = LinkDialogStates::lossBegin(); cell != LinkDialogStates::lossEnd(); ++cell)
        listed.emplace(cell->loss, cell->event);
    for (Loss loss : LOSSES)
    {
        for (LossEvent event : LOSS_EVENTS)
        {
            const LossCell cell = LinkDialogStates::lossCell(loss, event);
            EXPECT_TRUE(cell.loss == loss && cell.event == event);
            if (!listed.count({loss, event}))
            {
                EXPECT_EQ("Ignore", outcomeText(loss, cell.then))
                    << name(loss).toStdString() << " + " << name(event).toStdString();
            }
        }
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

/// The words of a name written in CamelCase: "CloseHeld" is Close, Held.
QStringList words(const QString& name)
{
    QStringList found;
    QRegularExpressionMatchIterator word = QRegularExpression("[A-Z][a-z]*").globalMatch(name);
    while (word.hasNext())
        found << word.next().captured();
    return found;
}

// One name, one meaning: what the document's cells do and what the
// program's end does have names of their own, and the tables use none of
// the words that the step runner (its hold of an operation in progress) and
// the box queue (its boxes waiting for their turn) have for their own.
TEST(LinkDialogStateTableTest, eachNameHasOneMeaning)
{
    std::set<QString> documentActions;
    for (Action action : ACTIONS)
        documentActions.insert(name(action));
    QStringList shared;
    for (LossAction action : LOSS_ACTIONS)
        if (action != LossAction::None && documentActions.count(name(action)))
            shared << name(action);
    for (EndAction action : END_ACTIONS)
        if (action != EndAction::None && documentActions.count(name(action)))
            shared << name(action);
    EXPECT_EQ(QStringList{}, shared) << "two tables have an action of the same name";

    QStringList names;
    for (State state : STATES)
        names << name(state);
    for (Event event : EVENTS)
        names << name(event);
    for (Reaction reaction : REACTIONS)
        names << name(reaction);
    for (Action action : ACTIONS)
        names << name(action);
    for (ProgramEnd end : ENDS)
        names << name(end);
    for (EndEvent event : END_EVENTS)
        names << name(event);
    for (EndAction action : END_ACTIONS)
        names << name(action);
    for (Loss loss : LOSSES)
        names << name(loss);
    for (LossEvent event : LOSS_EVENTS)
        names << name(event);
    for (LossAction action : LOSS_ACTIONS)
        names << name(action);
    const std::set<QString> othersWords{"Hold", "Holds", "Held", "Wait", "Waits", "Waiting"};
    QStringList taken;
    for (const QString& tableName : names)
        for (const QString& word : words(tableName))
            if (othersWords.count(word))
                taken << tableName;
    EXPECT_EQ(QStringList{}, taken)
        << "a name of the tables uses a word of SessionStepRunner::hold or of BoxQueue::isWaiting";
}

/// The writes of member in the file at path (relative to the source tree),
/// each with the function whose body it is in: "member = ...", not
/// "member == ...", and a std::exchange or swap of it; a member's
/// declaration with its first value is none. A function's head is
/// the last line before the write that starts in its first column with a
/// qualified name and its parenthesis; its first parameter's type tells
/// overloads apart ("LinkDialog::dispatch(Event").
QStringList writes(const QString& path, const QString& member)
{
    QFile file(QStringLiteral(SOLVANE_SOURCE_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {"cannot read " + path};
    const QRegularExpression write(
        "\\b" + member + "\\s*=(?!=)|\\b(?:exchange|swap)\\s*\\(\\s*" + member + "\\b");
    const QRegularExpression declaration("^\\s*[A-Za-z_][\\w:<>]*\\s+" + member + "\\b");
    const QRegularExpression head("^[A-Za-z].*\\b(\\w+::~?\\w+\\(\\w*)");
    QStringList found;
    QString function = "(no function)";
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (const QString& line : lines)
    {
        const QRegularExpressionMatch definition = head.match(line);
        if (definition.hasMatch() && !line.trimmed().endsWith(';'))
            function = definition.captured(1);
        if (write.match(line).hasMatch() && !declaration.match(line).hasMatch())
            found << path + ": " + function + ": " + line.trimmed();
    }
    return found;
}

/// The writes of member in every file of the link document's code.
QStringList documentWrites(const QString& member)
{
    QStringList found;
    const QDir link(QStringLiteral(SOLVANE_SOURCE_DIR "/src/link"));
    for (const QString& name : link.entryList({"LinkDialog*.cpp", "LinkDialog*.h"}, QDir::Files, QDir::Name))
        found << writes("src/link/" + name, member);
    return found;
}

// Each state changes in one place, its dispatcher, the table deciding: no
// other code writes it, not even in a lambda that the dispatcher's own
// function hands on.
TEST(LinkDialogStateTableTest, eachStateIsWrittenByItsDispatcherAlone)
{
    EXPECT_EQ(QStringList{"src/link/LinkDialog.cpp: LinkDialog::dispatch(Event: _state = outcome.next;"},
        documentWrites("_state"))
        << "the link document's state is written outside LinkDialog::dispatch";
    EXPECT_EQ(QStringList{"src/link/LinkDialog.cpp: LinkDialog::dispatch(LossEvent: _loss = outcome.next;"},
        documentWrites("_loss"))
        << "the loss is written outside its dispatcher";
    EXPECT_EQ(
        QStringList{"lumora/mek/src/core/MdiMainWindow.cpp: MdiMainWindow::dispatch(EndEvent: _end = cell->next;"},
        writes("lumora/mek/src/core/MdiMainWindow.cpp", "_end"))
        << "the program's end is written outside MdiMainWindow::dispatch";
}

// What follows an end of something a state ran (a teardown, say) is the
// cell's: the document keeps no function beside its state to go on with.
TEST(LinkDialogStateTableTest, whatFollowsIsTheCellsNotAStoredFunction)
{
    QFile file(QStringLiteral(SOLVANE_SOURCE_DIR "/src/link/LinkDialog.h"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QRegularExpression stored("^\\s*std::function<.*>\\s+_\\w+\\s*(=.*)?;");
    QStringList found;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (stored.match(line).hasMatch())
            found << line.trimmed();
    EXPECT_EQ(QStringList{}, found) << "the link document keeps a stored follow-up beside its state";
}

} // namespace
