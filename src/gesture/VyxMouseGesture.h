#ifndef Solvane_VyxMouseGesture_INCLUDED
#define Solvane_VyxMouseGesture_INCLUDED

#include "gesture/StrokeRecognizer.h"

#include <QObject>

/// One gesture: a fixed list of directions; emits gestured() when a stroke matches it.
class VyxMouseGesture : public QObject
{
    Q_OBJECT

public:
    VyxMouseGesture(const DirectionList& directions, QObject* parent = nullptr);
    ~VyxMouseGesture() override;

    DirectionList directionList() const { return _directionList; }

signals:
    void gestured();

private:
    friend class GestureCallbackToSignal;
    void emitGestured() { emit gestured(); }

    const DirectionList _directionList;
};

#endif
