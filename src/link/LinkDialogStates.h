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
//   Hold    accepted now, done once what runs has ended: likewise
//   Refuse  refused: nothing is done, now or later
//   Ignore  nothing to do: what runs covers it
// A pair of state and event without a cell is ignored. Beside the cells,
// each state says which groups it belongs to (StateRow): the questions the
// rest of the document asks of its state read them there.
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
        TearingDown,  // the program's own Stop of the session runs (the window takes input)
        Asking,  // the save question is open
        Closing,  // the close was answered: the gateway leaves remote mode first
        CloseHeld,  // a close given during the teardown: accepted for now, asked after it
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
        Hold,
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
    };
    /// What is done in the state entered.
    enum class Action
    {
        None,
        Ask,  // the save question; its answer is the next event
        HoldClose,  // the session's buttons off
        StopThenClose,  // once the operation in progress has ended, the gateway leaves remote mode, then SessionEnded
        CloseNow,  // the interface let go; the document's window closes
        StayOpen,  // the buttons back; a loss noticed is told
        StayToEndLoss,  // the buttons back; the lost session's teardown waits for its turn
        StopSession,  // the person's Stop as a step, then StopEnded
        NoteLoss,  // the loss to tell; the session's dialogs show it at once
        NoteLossAndWait,  // likewise, and the teardown waits for its turn (TeardownTurn)
        TearDownThenTell,  // the program's own Stop, then the loss told
        TellLoss,  // the loss told, once no box is open
        ReleaseAfterOperation,  // ReleaseTurn once the operation in progress has ended
        TearDownThenRelease,  // the program's own Stop, then ReleaseTurn again
        Release,  // the interface let go; a loss told
        GoOnAfterTeardown,  // what the teardown was for: the loss told, or the interface let go
        CloseAfterTeardown,  // SessionEnded once the teardown's end has been handled
        BeReady,  // closeReady: the main window closes the document in its turn
        CloseOnceNoBox,  // CloseTurn once no box is open
        CloseWindow,  // the document's window is closed (Close)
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

    /// The cell of state and event; an ignoring one for a pair without a cell.
    static Cell cell(State state, Event event);
    /// The groups of state.
    static const StateRow& row(State state);
    /// Every cell, in the order of the table.
    static const Cell* begin();
    static const Cell* end();
};

#endif
