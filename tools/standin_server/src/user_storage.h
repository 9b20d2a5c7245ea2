#pragma once

namespace pylo::standin {

class StandinServer;

// The key-value storage of the API server's users, kept for as long as the stand-in runs:
// "/api/storage/set" stores {"key", "value"}, "/api/storage/get" answers {"key", "value"} for
// {"key"} and an object of every asked key (null when not stored) for {"keys": [...]},
// "/api/storage/delete" forgets {"key"}. Each bearer token has its own storage, so the
// student's choices are not the administrator's. A route registered this way answers before
// the fixture routes of the same path.
void serveUserStorage(StandinServer &server);

} // namespace pylo::standin
