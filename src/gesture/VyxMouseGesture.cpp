/*
 * Keeps its own copy of the directions; QObject takes the parent.
 */
#include "gesture/VyxMouseGesture.h"

VyxMouseGesture::VyxMouseGesture(const DirectionList& directions, QObject* parent)
    : QObject(parent)
    , _directionList(directions)
{
}

VyxMouseGesture::~VyxMouseGesture() = default;
