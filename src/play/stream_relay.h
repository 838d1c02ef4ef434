#pragma once

#include <functional>
#include <string>
#include <vector>

namespace play {

// Bytes a library writes on its own, passed on to a FIFO or a device by
// us: the library writes into a pipe of ours, never held up, and the
// writes that may wait on a reader are ours, which a signal breaks into
// (a library's own write would go on waiting through it). The library
// must write at most relay_room bytes between two calls of collect.
class StreamRelay {
public:
    static constexpr std::size_t relay_room = 65536;

    // Passes on to fd, which it owns; name for messages. interrupted is
    // called when a signal has broken into a write.
    StreamRelay(std::string name, int fd, std::function<void()> interrupted);
    ~StreamRelay();
    StreamRelay(const StreamRelay&) = delete;
    StreamRelay& operator=(const StreamRelay&) = delete;

    // Where the library writes.
    int input() const { return pipe_[1]; }
    // Takes in what the library has written so far, to make room.
    void collect();
    // Writes out all the library has written so far. Failures throw
    // std::runtime_error naming the output.
    void pass_on();
    // Ends the input, passes on the rest and closes the output.
    void close();
    // From now on what the library writes beyond the room is refused, not
    // waited on: for a sound given up.
    void abandon();

private:
    std::string name_;
    int fd_;
    int pipe_[2] = {-1, -1};
    std::function<void()> interrupted_;
    std::vector<char> bytes_;
};

}  // namespace play
