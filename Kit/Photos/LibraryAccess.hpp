#pragma once

namespace kit {

// How a process opens a photo library. The application changes it; a tool that lists or exports
// only reads, and so never reconciles, rebuilds or removes anything that another process may be
// in the middle of.
enum class LibraryAccess {
    readWrite,
    readOnly,
};

}
