#pragma once

namespace quorvel {

// The program's version record, set once in the build.
struct Version {
    int major;
    int minor;
    int revision;
};

Version programVersion();

} // namespace quorvel
