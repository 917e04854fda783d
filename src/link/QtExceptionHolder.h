#ifndef Solvane_Link_QtExceptionHolder_INCLUDED
#define Solvane_Link_QtExceptionHolder_INCLUDED

#include <QException>

#include <exception>

/// Carries any exception from a task on the thread pool to the thread that
/// waits for its future, which only transports QException objects: the task
/// catches what it raised into a holder, waiting on the future raises the
/// holder again, and rethrow() throws the original exception.
class QtExceptionHolder : public QException
{
public:
    /// Holds the exception being handled (call inside a catch block).
    QtExceptionHolder();
    explicit QtExceptionHolder(std::exception_ptr exception);

    void raise() const override;
    QtExceptionHolder* clone() const override;

    std::exception_ptr exception() const { return _exception; }
    /// Throws the held exception.
    [[noreturn]] void rethrow() const;

private:
    std::exception_ptr _exception;
};

#endif
