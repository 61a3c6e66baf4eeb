#pragma once

#include <string>
#include <vector>

namespace orvanta {

// What hidapi says of a device with the bootloader's IDs, before anything is opened.
struct ListedDevice {
    std::string path;
    std::string serialNumber;  // "" when it has none
    std::string productString;
};

// The devices listed with the bootloader's IDs, in hidapi's order. Opens nothing.
std::vector<ListedDevice> listedBootloaders();
std::vector<std::string> listedBootloaderPaths();

}  // namespace orvanta
