/*
 * Copies and compares entries by way of locked snapshots: the copy constructor reads its source
 * under that source's lock, and assign and equality work on such copies.
 */
#include "gateway/SecureDeviceData.h"

SecureDeviceData::SecureDeviceData(const SecureDeviceData& other)
{
    std::lock_guard<std::recursive_mutex> guard(other._mutex);
    enoId = other.enoId;
    slf = other.slf;
    rlc = other.rlc;
    key = other.key;
}

void SecureDeviceData::assign(const Ptr& other)
{
    if (other.get() == this)
        return;
    // Taken before this entry's own lock, so assign never holds both locks and two entries
    // assigned to each other cannot deadlock.
    const SecureDeviceData theirs = other->snapshot();
    std::lock_guard<std::recursive_mutex> guard(_mutex);
    enoId = theirs.enoId;
    slf = theirs.slf;
    rlc = theirs.rlc;
    key = theirs.key;
}

SecureDeviceData SecureDeviceData::snapshot() const
{
    return SecureDeviceData(*this);
}

bool SecureDeviceData::operator==(const SecureDeviceData& other) const
{
    const SecureDeviceData mine = snapshot();
    const SecureDeviceData theirs = other.snapshot();
    return mine.enoId == theirs.enoId && mine.slf == theirs.slf && mine.rlc == theirs.rlc && mine.key == theirs.key;
}
