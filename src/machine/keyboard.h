#pragma once

#include "machine/key_event.h"

namespace machine {

// The keyboard buffer. Keys stay in it, in the order typed, until taken.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Whether a key is waiting; never blocks for long.
    virtual bool key_waiting() = 0;
    // Takes the next key, waiting for one if none is there.
    virtual KeyEvent take_key() = 0;
    // Waits until a key is waiting, without taking it.
    virtual void wait_key() = 0;
    // False when no keyboard is attached at all, so no key can ever come.
    virtual bool attached() const { return true; }
};

}  // namespace machine
