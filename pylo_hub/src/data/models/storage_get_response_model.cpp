/*
 * Reads a key and its value from a storage answer and writes them back under the same two names.
 */
#include "data/models/storage_get_response_model.h"

#include "data/models/model_json.h"
#include "data/models/model_text.h"

namespace pylo::hub {

namespace json = core::json;
using core::Json;
using namespace Qt::Literals::StringLiterals;

StorageGetResponseModel StorageGetResponseModel::fromJson(const Json &object) {
    StorageGetResponseModel m;
    m.key = json::requiredText(object, "key");
    // A fallback of an empty QString means that callers cannot tell a null on the server from a
    // stored empty text.
    m.value = json::textOr(object, "value", QString());
    return m;
}

Json StorageGetResponseModel::toJson() const {
    Json out = Json::object();
    out["key"] = model_json::text(key);
    out["value"] = model_json::text(value);
    return out;
}

QString StorageGetResponseModel::toString() const {
    return ModelText("StorageGetResponseModel"_L1).field("key"_L1, key).field("value"_L1, value).text();
}

} // namespace pylo::hub
