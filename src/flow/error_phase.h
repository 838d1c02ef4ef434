#pragma once

namespace flow {

// Which group of steps is running; it decides where a failure leads.
enum class ErrorPhase {
    InitialListing,
    PathPrompt,
    FileOpen,
    ErrorClose,
    Other,
};

}  // namespace flow
