/*
 * Lets copies of a holder share one exception_ptr, so the copy that raise throws or clone makes
 * still leads rethrow to the original exception.
 */
#include "link/QtExceptionHolder.h"

QtExceptionHolder::QtExceptionHolder()
    : _exception(std::current_exception())
{
}

QtExceptionHolder::QtExceptionHolder(std::exception_ptr exception)
    : _exception(std::move(exception))
{
}

void QtExceptionHolder::raise() const
{
    throw *this;
}

QtExceptionHolder* QtExceptionHolder::clone() const
{
    return new QtExceptionHolder(*this);
}

void QtExceptionHolder::rethrow() const
{
    std::rethrow_exception(_exception);
}
