/*
 * Copies the members of a parsed JSON object into the text fields of the SDK's answer records; a
 * derived record has the base fill its name first.
 */
#include "sdk/json_data.h"

// A JSON true becomes the text "true", so it passes the bridge's isSuccess comparison just as the
// string does.
void ReflectData::ReadMember(const eng::Json& object, const char* key, std::string& field) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    field = it->is_string() ? it->get<std::string>() : it->dump();
}

void ReflectData::ReadFrom(const eng::Json& object) {
    ReadMember(object, "name", name);
}

void ExchangeData::ReadFrom(const eng::Json& object) {
    ReflectData::ReadFrom(object);
    ReadMember(object, "productID", productID);
    ReadMember(object, "purchaseDate", purchaseDate);
    ReadMember(object, "isSuccess", isSuccess);
    ReadMember(object, "transactionID", transactionID);
}

void ShareData::ReadFrom(const eng::Json& object) {
    ReflectData::ReadFrom(object);
    ReadMember(object, "isSuccess", isSuccess);
}

void VideoData::ReadFrom(const eng::Json& object) {
    ReflectData::ReadFrom(object);
    ReadMember(object, "tag", tag);
    ReadMember(object, "isSuccess", isSuccess);
}
