#pragma once

namespace orvanta {

// Initialises hidapi for the life of the object. The front ends hold one in main, so that
// the library is not first set up by two threads at once.
class HidLibrary {
public:
    HidLibrary();
    ~HidLibrary();
    HidLibrary(const HidLibrary&) = delete;
    HidLibrary& operator=(const HidLibrary&) = delete;
};

}  // namespace orvanta
