#ifndef Solvane_Link_LinkDialogStates_INCLUDED
#define Solvane_Link_LinkDialogStates_INCLUDED

// The states of a link document's session and close, and the table that
// says what each state does with each event: the data that the document's
// dispatcher (LinkDialog::dispatch) acts on, and the same table written for
// people in ARCHITECTURE.md.
//
// A cell names a state and an event, a condition, and two outcomes: the one
// taken when the condition holds (or when there is none) and the other. An
// outcome is a reaction, the state entered and what is done there:
//   Take    done now: the state is entered, then its action runs
//   Defer   accepted now, done once what runs has ended: likewise
//   Refuse  refused: nothing is done, now or later
//   Ignore  nothing to do: what runs covers it
// A pair of state and event without a cell is ignored. Beside the cells,
// each state says which groups it belongs to (StateRow): the questions the
// rest of the document asks of its state read them there.
//
// Beside the state, the loss of the session (Loss) has a small table of its
// own (LossCell): how a loss noticed, asked to be told, told, dropped by a
// close and forgotten at the next Start changes it, and what is done then.
// The actions of the state's cells send it its events.
//
// Plain data, no Qt; constant for the program's life.

class LinkDialogStates
{
public:
    /// The document's session and close, one at a time.
    enum class State
    {
        Open,  // the person works; no end of the session, no close under way
        Stopping,  // the person's Stop runs
        Lost,  // the session was lost: its teardown waits for the operation in progress
        Detaching,  // the interface is let go: likewise, and no loss
        TearingDownToTell,  // the program's own Stop runs (the window takes input); then the loss is told
        TearingDownToRelease,  // likewise; then the interface is let go
        Asking,  // the save question is open
        Closing,  // the close was answered: the gateway leaves remote mode first
        CloseDeferred,  // a close given during the teardown: accepted for now, asked after it
        ReadyAnswered,  // the session has ended: the close waits for its turn, answered
        ReadyUnasked,  // likewise, its question still to ask
        Closed,  // nothing of the session runs; deleted idle
    };
    /// What may happen to a document's session and close: what the person,
    /// the interface and the main window do, and the ends of what the
    /// states run.
    enum class Event
    {
        Close,  // a close of the document (the person, the window system, the main window's turn)
        Accepted,  // the save question let the close go on (Save written, or Discard)
        Cancelled,  // the save question kept the document (Cancel, or the save failed)
        Stop,  // the person's Stop
        StopEnded,  // the person's Stop has ended
        Lost,  // the keep-alive failed, or the interface went by itself under the session
        TeardownTurn,  // the operation in progress has ended: a lost session's teardown may start
        PortGoing,  // the interface is let go
        ReleaseTurn,  // the operation in progress has ended: the interface may be let go
        TeardownEnded,  // the program's own Stop of the session has ended
        SessionEnded,  // the session of an accepted close has ended
        CloseTurn,  // no box is open: the close that waited for that may go on
        ProgramStays,  // the program's end was given up
    };
    enum class Reaction
    {
        Take,
        Refuse,
        Defer,
        Ignore,
    };
    /// What a cell asks before it reacts.
    enum class Condition
    {
        None,  // nothing: one outcome
        NoStepRuns,  // no step of the session runs
        InterfaceOpen,  // the document's interface is open
        RemoteMode,  // the gateway is in remote mode
        UntoldLossInRemoteMode,  // a loss is still to tell, and the gateway is in remote mode
        ProgramEnding,  // the program ends (its main window closes the documents in turn)
        StateTellsLoss,  // the state tells a loss (StateRow::tellsLoss), and the program does not end
    };
    /// What is done in the state entered.
    enum class Action
    {
        None,
        Ask,  // the save question; its answer is the next event
        DeferClose,  // the session's buttons off
        StopThenClose,  // once the operation in progress has ended, the gateway leaves remote mode, then SessionEnded
        CloseNow,  // the interface let go; the document's window closes
        StayOpen,  // the buttons back; a loss noticed is told
        StayToEndLoss,  // the buttons back; the lost session's teardown waits for its turn
        StopSession,  // the person's Stop as a step, then StopEnded
        NoteLoss,  // the loss to tell; the session's dialogs show it at once
        NoteLossThenTeardownTurn,  // likewise, and the teardown waits for its turn (TeardownTurn)
        TearDown,  // the program's own Stop, a step the window takes input during, then TeardownEnded
        TellLoss,  // the loss told, once no box is open
        ReleaseAfterOperation,  // ReleaseTurn once the operation in progress has ended
        Release,  // the interface let go; a loss told
        CloseAfterTeardown,  // SessionEnded once the teardown's end has been handled
        BeReady,  // closeReady: the main window closes the document in its turn
        CloseOnceNoBox,  // CloseTurn once no box is open
        CloseSubWindow,  // the document's sub-window is closed (Close)
    };
    struct Outcome
    {
        Reaction reaction;
        State next;
        Action action;
    };
    struct Cell
    {
        State state;
        Event event;
        Condition condition;
        Outcome then;  // the condition holds, or there is none
        Outcome otherwise;  // the condition does not hold
    };
    /// The groups a state belongs to.
    struct StateRow
    {
        State state;
        bool sessionGoing;  // the program ends the session: an operation drops the rest
        bool closeUnderWay;  // a close is under way: a main window that closes waits for it
        bool closeAccepted;  // a close was accepted: no step or session button may start
        bool tellsLoss;  // a loss may be told (else the person ends the session or leaves)
    };

    /// The loss of the session: told once per lost session.
    enum class Loss
    {
        None,  // no loss to tell
        Untold,  // the session was lost, and the person was not told yet
        Told,  // the person was told (by the document or a dialog of the session)
    };
    /// What happens to the loss.
    enum class LossEvent
    {
        Noticed,  // the session was lost (the state's NoteLoss)
        TellAsked,  // the loss is to be told (the state's cells, an operation's question answered)
        TellTurn,  // no box is open: the loss asked to be told may be told now
        DialogTold,  // a dialog of the session answered with the loss (the Base ID dialog's Set ID)
        CloseAccepted,  // a close was accepted: a closing document tells no loss
        Start,  // the person's Start of a new session
    };
    /// What is done once the loss's cell was taken.
    enum class LossAction
    {
        None,
        TellOnceNoBox,  // TellTurn once no box is open
        Tell,  // the document brought to the front, and the box "The remote connection was terminated"
    };
    struct LossOutcome
    {
        Loss next;
        LossAction action;
    };
    /// A cell of the loss's table: as Cell, without reactions; an outcome
    /// that keeps the loss and does nothing is ignoring.
    struct LossCell
    {
        Loss loss;
        LossEvent event;
        Condition condition;
        LossOutcome then;  // the condition holds, or there is none
        LossOutcome otherwise;  // the condition does not hold
    };

    /// The cell of state and event; an ignoring one for a pair without a cell.
    static Cell cell(State state, Event event);
    /// The groups of state.
    static const StateRow& row(State state);
    /// Every cell, in the order of the table.
    static const Cell* begin();
    static const Cell* end();
    /// The loss's cell of loss and event; an ignoring one for a pair without a cell.
    static LossCell lossCell(Loss loss, LossEvent event);
    /// Every cell of the loss's table, in its order.
    static const LossCell* lossBegin();
    static const LossCell* lossEnd();
};

#endif
