#include "link/LinkDialogStates.h"

#include <iterator>

namespace {

using State = LinkDialogStates::State;
using Event = LinkDialogStates::Event;
using Reaction = LinkDialogStates::Reaction;
using Condition = LinkDialogStates::Condition;
using Action = LinkDialogStates::Action;
using Outcome = LinkDialogStates::Outcome;
using Cell = LinkDialogStates::Cell;
using StateRow = LinkDialogStates::StateRow;

constexpr Outcome take(State next, Action action = Action::None)
{
    return {Reaction::Take, next, action};
}

constexpr Outcome hold(State next, Action action = Action::None)
{
    return {Reaction::Hold, next, action};
}

/// Nothing is done: the state stays.
constexpr Outcome refuse(State state)
{
    return {Reaction::Refuse, state, Action::None};
}

constexpr Outcome ignore(State state)
{
    return {Reaction::Ignore, state, Action::None};
}

constexpr Cell always(State state, Event event, Outcome outcome)
{
    return {state, event, Condition::None, outcome, ignore(state)};
}

constexpr Cell when(State state, Event event, Condition condition, Outcome then, Outcome otherwise)
{
    return {state, event, condition, then, otherwise};
}

/// The interface's release once the operation in progress has ended: the
/// program's own Stop first while the gateway is in remote mode (unless the
/// person's own end of the session covers it), then the release.
constexpr Cell releaseTurn(State state)
{
    return when(state, Event::ReleaseTurn, Condition::RemoteMode, take(State::TearingDown, Action::TearDownThenRelease),
        take(state, Action::Release));
}

constexpr Cell releaseTurnWhileThePersonEnds(State state)
{
    return when(state, Event::ReleaseTurn, Condition::RemoteMode, ignore(state), take(state, Action::Release));
}

constexpr Cell portGoingHeld(State state)
{
    return always(state, Event::PortGoing, hold(state, Action::ReleaseAfterOperation));
}

// Every pair of state and event not listed here is ignored.
constexpr Cell TABLE[] = {
    // Open: the person works.
    when(State::Open, Event::Close, Condition::NoStepRuns, take(State::Asking, Action::Ask), refuse(State::Open)),
    always(State::Open, Event::Stop, take(State::Stopping, Action::StopSession)),
    when(State::Open, Event::Lost, Condition::RemoteMode, take(State::Lost, Action::NoteLossAndWait),
        ignore(State::Open)),
    when(State::Open, Event::PortGoing, Condition::InterfaceOpen, take(State::Detaching, Action::ReleaseAfterOperation),
        hold(State::Open, Action::ReleaseAfterOperation)),
    releaseTurn(State::Open),
    when(State::Open, Event::ProgramStays, Condition::NoStepRuns, take(State::Open, Action::TellLoss),
        ignore(State::Open)),

    // Stopping: the person's Stop runs.
    always(State::Stopping, Event::Close, refuse(State::Stopping)),
    always(State::Stopping, Event::StopEnded, take(State::Open)),
    portGoingHeld(State::Stopping),
    releaseTurnWhileThePersonEnds(State::Stopping),

    // Lost: the teardown waits for the operation in progress.
    always(State::Lost, Event::Close, refuse(State::Lost)),
    when(State::Lost, Event::TeardownTurn, Condition::RemoteMode, take(State::TearingDown, Action::TearDownThenTell),
        take(State::Open, Action::TellLoss)),
    portGoingHeld(State::Lost),
    releaseTurn(State::Lost),

    // Detaching: the interface's release waits for the operation in progress.
    always(State::Detaching, Event::Close, refuse(State::Detaching)),
    portGoingHeld(State::Detaching),
    when(State::Detaching, Event::ReleaseTurn, Condition::RemoteMode,
        take(State::TearingDown, Action::TearDownThenRelease), take(State::Open, Action::Release)),

    // TearingDown: the program's own Stop runs.
    always(State::TearingDown, Event::Close, hold(State::CloseHeld, Action::HoldClose)),
    portGoingHeld(State::TearingDown),
    releaseTurn(State::TearingDown),
    always(State::TearingDown, Event::TeardownEnded, take(State::Open, Action::GoOnAfterTeardown)),

    // Asking: the save question is open.
    when(State::Asking, Event::Accepted, Condition::RemoteMode, take(State::Closing, Action::StopThenClose),
        take(State::Closed, Action::CloseNow)),
    when(State::Asking, Event::Cancelled, Condition::UntoldLossInRemoteMode, take(State::Lost, Action::StayToEndLoss),
        take(State::Open, Action::StayOpen)),
    when(State::Asking, Event::Lost, Condition::RemoteMode, hold(State::Asking, Action::NoteLoss),
        ignore(State::Asking)),
    portGoingHeld(State::Asking),
    releaseTurn(State::Asking),

    // Closing: the gateway leaves remote mode before the document closes.
    portGoingHeld(State::Closing),
    releaseTurnWhileThePersonEnds(State::Closing),
    when(State::Closing, Event::SessionEnded, Condition::ProgramEnding, take(State::ReadyAnswered, Action::BeReady),
        take(State::ReadyAnswered, Action::CloseOnceNoBox)),

    // CloseHeld: a close waits for the teardown.
    portGoingHeld(State::CloseHeld),
    releaseTurnWhileThePersonEnds(State::CloseHeld),
    always(State::CloseHeld, Event::TeardownEnded, take(State::CloseHeld, Action::CloseAfterTeardown)),
    when(State::CloseHeld, Event::SessionEnded, Condition::ProgramEnding, take(State::ReadyUnasked, Action::BeReady),
        take(State::ReadyUnasked, Action::CloseOnceNoBox)),

    // ReadyAnswered: the session has ended, the question was answered.
    when(State::ReadyAnswered, Event::Close, Condition::RemoteMode, take(State::Closing, Action::StopThenClose),
        take(State::Closed, Action::CloseNow)),
    portGoingHeld(State::ReadyAnswered),
    releaseTurn(State::ReadyAnswered),
    when(State::ReadyAnswered, Event::CloseTurn, Condition::ProgramEnding, ignore(State::ReadyAnswered),
        take(State::ReadyAnswered, Action::CloseWindow)),
    when(State::ReadyAnswered, Event::ProgramStays, Condition::ProgramEnding,
        take(State::ReadyAnswered, Action::BeReady), take(State::ReadyAnswered, Action::CloseOnceNoBox)),

    // ReadyUnasked: the session has ended, the question is still to ask.
    always(State::ReadyUnasked, Event::Close, take(State::Asking, Action::Ask)),
    portGoingHeld(State::ReadyUnasked),
    releaseTurn(State::ReadyUnasked),
    when(State::ReadyUnasked, Event::CloseTurn, Condition::ProgramEnding, ignore(State::ReadyUnasked),
        take(State::ReadyUnasked, Action::CloseWindow)),
    when(State::ReadyUnasked, Event::ProgramStays, Condition::ProgramEnding,
        take(State::ReadyUnasked, Action::BeReady), take(State::ReadyUnasked, Action::CloseOnceNoBox)),

    // Closed: nothing of the session runs.
    releaseTurn(State::Closed),
};

constexpr StateRow ROWS[] = {
    // state               going  under way  accepted  tells loss
    {State::Open,          false, false,     false,    true},
    {State::Stopping,      false, false,     false,    false},
    {State::Lost,          true,  false,     false,    true},
    {State::Detaching,     true,  false,     false,    true},
    {State::TearingDown,   true,  false,     false,    true},
    {State::Asking,        false, true,      false,    true},
    {State::Closing,       false, true,      true,     false},
    {State::CloseHeld,     true,  true,      true,     false},
    {State::ReadyAnswered, false, false,     true,     false},
    {State::ReadyUnasked,  false, false,     true,     false},
    {State::Closed,        false, false,     true,     false},
};

} // namespace

LinkDialogStates::Cell LinkDialogStates::cell(State state, Event event)
{
    for (const Cell& cell : TABLE)
        if (cell.state == state && cell.event == event)
            return cell;
    return always(state, event, ignore(state));
}

const LinkDialogStates::StateRow& LinkDialogStates::row(State state)
{
    for (const StateRow& row : ROWS)
        if (row.state == state)
            return row;
    // Every state has its row (the architecture test checks it); the last
    // one, Closed, is the safest answer for one that had none.
    return ROWS[std::size(ROWS) - 1];
}

const LinkDialogStates::Cell* LinkDialogStates::begin()
{
    return std::begin(TABLE);
}

const LinkDialogStates::Cell* LinkDialogStates::end()
{
    return std::end(TABLE);
}
