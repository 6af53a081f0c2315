// The list of format hosts, filled by each host file's registration before main runs.
#include "tests/harness/FormatHost.h"

#include <algorithm>

namespace harness {

namespace {

std::vector<RegisteredHost>& hosts() {
    static std::vector<RegisteredHost> list;
    return list;
}

}  // namespace

FormatHostRegistration::FormatHostRegistration(const char* name, FormatHostFactory make) {
    hosts().push_back({name, std::move(make)});
}

std::vector<RegisteredHost> registeredHosts() {
    std::vector<RegisteredHost> list = hosts();
    std::sort(list.begin(), list.end(), [](const RegisteredHost& a, const RegisteredHost& b) { return a.name < b.name; });
    return list;
}

}  // namespace harness
