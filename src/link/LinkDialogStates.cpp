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
using Loss = LinkDialogStates::Loss;
using LossEvent = LinkDialogStates::LossEvent;
using LossAction = LinkDialogStates::LossAction;
using LossOutcome = LinkDialogStates::LossOutcome;
using LossCell = LinkDialogStates::LossCell;

constexpr Outcome take(State next, Action action = Action::None)
{
    return {Reaction::Take, next, action};
}

constexpr Outcome defer(State next, Action action = Action::None)
{
    return {Reaction::Defer, next, action};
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
    return when(state, Event::ReleaseTurn, Condition::RemoteMode, take(State::TearingDownToRelease, Action::TearDown),
        take(state, Action::Release));
}

constexpr Cell releaseTurnWhileThePersonEnds(State state)
{
    return when(state, Event::ReleaseTurn, Condition::RemoteMode, ignore(state), take(state, Action::Release));
}

constexpr Cell portGoingDeferred(State state)
{
    return always(state, Event::PortGoing, defer(state, Action::ReleaseAfterOperation));
}

/// A close given while the teardown runs waits for its end.
constexpr Cell closeDuringTeardown(State state)
{
    return always(state, Event::Close, defer(State::CloseDeferred, Action::DeferClose));
}

// Every pair of state and event not listed here is ignored.
constexpr Cell TABLE[] = {
    // Open: the person works.
    when(State::Open, Event::Close, Condition::NoStepRuns, take(State::Asking, Action::Ask), refuse(State::Open)),
    always(State::Open, Event::Stop, take(State::Stopping, Action::StopSession)),
    when(State::Open, Event::Lost, Condition::RemoteMode, take(State::Lost, Action::NoteLossThenTeardownTurn),
        ignore(State::Open)),
    when(State::Open, Event::PortGoing, Condition::InterfaceOpen, take(State::Detaching, Action::ReleaseAfterOperation),
        defer(State::Open, Action::ReleaseAfterOperation)),
    releaseTurn(State::Open),
    when(State::Open, Event::ProgramStays, Condition::NoStepRuns, take(State::Open, Action::TellLoss),
        ignore(State::Open)),

    // Stopping: the person's Stop runs.
    always(State::Stopping, Event::Close, refuse(State::Stopping)),
    always(State::Stopping, Event::StopEnded, take(State::Open)),
    portGoingDeferred(State::Stopping),
    releaseTurnWhileThePersonEnds(State::Stopping),

    // Lost: the teardown waits for the operation in progress.
    always(State::Lost, Event::Close, refuse(State::Lost)),
    when(State::Lost, Event::TeardownTurn, Condition::RemoteMode, take(State::TearingDownToTell, Action::TearDown),
        take(State::Open, Action::TellLoss)),
    portGoingDeferred(State::Lost),
    releaseTurn(State::Lost),

    // Detaching: the interface's release waits for the operation in progress.
    always(State::Detaching, Event::Close, refuse(State::Detaching)),
    portGoingDeferred(State::Detaching),
    when(State::Detaching, Event::ReleaseTurn, Condition::RemoteMode,
        take(State::TearingDownToRelease, Action::TearDown), take(State::Open, Action::Release)),

    // TearingDownToTell: the program's own Stop of a lost session runs; the
    // loss is told after it.
    closeDuringTeardown(State::TearingDownToTell),
    portGoingDeferred(State::TearingDownToTell),
    releaseTurn(State::TearingDownToTell),
    always(State::TearingDownToTell, Event::TeardownEnded, take(State::Open, Action::TellLoss)),

    // TearingDownToRelease: the program's own Stop runs; the interface is
    // let go after it (once more the release's turn, as in Open).
    closeDuringTeardown(State::TearingDownToRelease),
    portGoingDeferred(State::TearingDownToRelease),
    releaseTurn(State::TearingDownToRelease),
    when(State::TearingDownToRelease, Event::TeardownEnded, Condition::RemoteMode,
        take(State::TearingDownToRelease, Action::TearDown), take(State::Open, Action::Release)),

    // Asking: the save question is open.
    when(State::Asking, Event::Accepted, Condition::RemoteMode, take(State::Closing, Action::StopThenClose),
        take(State::Closed, Action::CloseNow)),
    when(State::Asking, Event::Cancelled, Condition::UntoldLossInRemoteMode, take(State::Lost, Action::StayToEndLoss),
        take(State::Open, Action::StayOpen)),
    when(State::Asking, Event::Lost, Condition::RemoteMode, defer(State::Asking, Action::NoteLoss),
        ignore(State::Asking)),
    portGoingDeferred(State::Asking),
    releaseTurn(State::Asking),

    // Closing: the gateway leaves remote mode before the document closes.
    portGoingDeferred(State::Closing),
    releaseTurnWhileThePersonEnds(State::Closing),
    when(State::Closing, Event::SessionEnded, Condition::ProgramEnding, take(State::ReadyAnswered, Action::BeReady),
        take(State::ReadyAnswered, Action::CloseOnceNoBox)),

    // CloseDeferred: a close waits for the teardown.
    portGoingDeferred(State::CloseDeferred),
    releaseTurnWhileThePersonEnds(State::CloseDeferred),
    always(State::CloseDeferred, Event::TeardownEnded, take(State::CloseDeferred, Action::CloseAfterTeardown)),
    when(State::CloseDeferred, Event::SessionEnded, Condition::ProgramEnding,
        take(State::ReadyUnasked, Action::BeReady), take(State::ReadyUnasked, Action::CloseOnceNoBox)),

    // ReadyAnswered: the session has ended, the question was answered.
    when(State::ReadyAnswered, Event::Close, Condition::RemoteMode, take(State::Closing, Action::StopThenClose),
        take(State::Closed, Action::CloseNow)),
    portGoingDeferred(State::ReadyAnswered),
    releaseTurn(State::ReadyAnswered),
    when(State::ReadyAnswered, Event::CloseTurn, Condition::ProgramEnding, ignore(State::ReadyAnswered),
        take(State::ReadyAnswered, Action::CloseSubWindow)),
    when(State::ReadyAnswered, Event::ProgramStays, Condition::ProgramEnding,
        take(State::ReadyAnswered, Action::BeReady), take(State::ReadyAnswered, Action::CloseOnceNoBox)),

    // ReadyUnasked: the session has ended, the question is still to ask.
    always(State::ReadyUnasked, Event::Close, take(State::Asking, Action::Ask)),
    portGoingDeferred(State::ReadyUnasked),
    releaseTurn(State::ReadyUnasked),
    when(State::ReadyUnasked, Event::CloseTurn, Condition::ProgramEnding, ignore(State::ReadyUnasked),
        take(State::ReadyUnasked, Action::CloseSubWindow)),
    when(State::ReadyUnasked, Event::ProgramStays, Condition::ProgramEnding,
        take(State::ReadyUnasked, Action::BeReady), take(State::ReadyUnasked, Action::CloseOnceNoBox)),

    // Closed: nothing of the session runs.
    releaseTurn(State::Closed),
};

constexpr StateRow ROWS[] = {
    // state                      going  under way  accepted  tells loss
    {State::Open,                 false, false,     false,    true},
    {State::Stopping,             false, false,     false,    false},
    {State::Lost,                 true,  false,     false,    true},
    {State::Detaching,            true,  false,     false,    true},
    {State::TearingDownToTell,    true,  false,     false,    true},
    {State::TearingDownToRelease, true,  false,     false,    true},
    {State::Asking,               false, true,      false,    true},
    {State::Closing,              false, true,      true,     false},
    {State::CloseDeferred,        true,  true,      true,     false},
    {State::ReadyAnswered,        false, false,     true,     false},
    {State::ReadyUnasked,         false, false,     true,     false},
    {State::Closed,               false, false,     true,     false},
};

constexpr LossOutcome becomes(Loss next, LossAction action = LossAction::None)
{
    return {next, action};
}

constexpr LossCell lossAlways(Loss loss, LossEvent event, LossOutcome outcome)
{
    return {loss, event, Condition::None, outcome, becomes(loss)};
}

// The loss of the session. Every pair of loss and event not listed here
// keeps the loss and does nothing: a loss noticed twice (the keep-alive and
// the interface's end, or the keep-alive's repeated failure) is one loss, a
// loss told stays told until the next Start, and a loss not told when a
// Start comes is still to tell.
constexpr LossCell LOSS_TABLE[] = {
    lossAlways(Loss::None, LossEvent::Noticed, becomes(Loss::Untold)),
    lossAlways(Loss::None, LossEvent::DialogTold, becomes(Loss::Told)),

    lossAlways(Loss::Untold, LossEvent::TellAsked, becomes(Loss::Untold, LossAction::TellOnceNoBox)),
    // Checked again in its turn: a person who ends the session or is leaving
    // hears of no loss; it stays to be told if the program stays after all.
    {Loss::Untold, LossEvent::TellTurn, Condition::StateTellsLoss, becomes(Loss::Told, LossAction::Tell),
        becomes(Loss::Untold)},
    lossAlways(Loss::Untold, LossEvent::DialogTold, becomes(Loss::Told)),
    lossAlways(Loss::Untold, LossEvent::CloseAccepted, becomes(Loss::None)),

    lossAlways(Loss::Told, LossEvent::Start, becomes(Loss::None)),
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

LinkDialogStates::LossCell LinkDialogStates::lossCell(Loss loss, LossEvent event)
{
    for (const LossCell& cell : LOSS_TABLE)
        if (cell.loss == loss && cell.event == event)
            return cell;
    return lossAlways(loss, event, becomes(loss));
}

const LinkDialogStates::LossCell* LinkDialogStates::lossBegin()
{
    return std::begin(LOSS_TABLE);
}

const LinkDialogStates::LossCell* LinkDialogStates::lossEnd()
{
    return std::end(LOSS_TABLE);
}
