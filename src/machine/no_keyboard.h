#pragma once

#include <stdexcept>

#include "machine/keyboard.h"

namespace machine {

// The keyboard of a run with no console: no key can ever come, so nothing
// may wait for one.
class NoKeyboard : public Keyboard {
public:
    bool key_waiting() override { return false; }
    KeyEvent take_key() override { throw std::logic_error("no keyboard to wait for"); }
    void wait_key() override { throw std::logic_error("no keyboard to wait for"); }
    bool attached() const override { return false; }
};

}  // namespace machine
