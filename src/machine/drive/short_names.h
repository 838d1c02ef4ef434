#pragma once

#include <string>
#include <vector>

#include "machine/drive/pending_events.h"

namespace machine {

// The 8.3 names shown for the host names of one directory, which come in
// ascending byte order (dot-files already left out); the result is parallel
// to them. A name that is a valid 8.3 name is shown so, the first in that
// order where two differ only in case; every other name gets an alias of up
// to six characters, '~', a number and the first three characters of its
// last extension, numbered in that same order so that a directory shows the
// same names on every run. A name that no alias is left for gets the empty
// text and stays out of sight.
// Acts on pending events at every name, as directories can be large.
std::vector<std::string> assign_short_names(const std::vector<std::string>& sorted_host_names,
                                            PendingEvents& events = no_pending_events);

}  // namespace machine
