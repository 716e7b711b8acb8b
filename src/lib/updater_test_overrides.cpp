// Only in brisvane-screenshot-update-test: the end-to-end tests serve
// updates from a loopback HTTPS server with a key pair of their own.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/updater_overrides.h"

namespace app {

void apply_updater_overrides(host::UpdaterSettings& settings) {
    // One address, or several separated by blanks, tried in order.
    if (const char* endpoints = std::getenv("BV_TEST_UPDATE_ENDPOINT")) {
        settings.endpoints.clear();
        std::istringstream words(endpoints);
        for (std::string endpoint; words >> endpoint;) settings.endpoints.push_back(endpoint);
    }
    if (const char* key_file = std::getenv("BV_TEST_UPDATE_PUBKEY_FILE")) {
        std::ifstream in(key_file);
        std::stringstream text;
        text << in.rdbuf();
        settings.pubkey = text.str();
    }
    if (const char* ca_file = std::getenv("BV_TEST_UPDATE_CA_FILE")) settings.tls_ca_file = ca_file;
}

}  // namespace app
