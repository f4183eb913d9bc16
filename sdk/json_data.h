#pragma once
// The records the platform SDK answers with, read from its JSON text by member name.
//
//   std::string error;
//   auto video = ReadJsonData<VideoData>(R"({"tag":"SIGN_IN","isSuccess":"true"})", &error);
//   if (video && video->isSuccess == "true") ...
//
// Every field is a text. A member that is missing (or null) leaves its field empty; a member
// that is not a text (a number, a bool) is read as its JSON text, so 1700000000 reads
// "1700000000" and true reads "true". Members the record does not name are ignored. A text that
// is not a JSON object cannot be read: ReadJsonData gives none and says why.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json.h"

class ReflectData {
  public:
    virtual ~ReflectData() = default;
    std::string name = "ReflectData";

    /// Fills the fields from the members of `object` (a JSON object).
    virtual void ReadFrom(const eng::Json& object);

  protected:
    /// The member `key` as text: strings as they are, other values as their JSON text; `field`
    /// is left as it is when the member is missing or null.
    static void ReadMember(const eng::Json& object, const char* key, std::string& field);
};

/// A purchase or a restored purchase.
class ExchangeData : public ReflectData {
  public:
    std::string productID;
    std::string purchaseDate;   ///< Unix seconds in decimal
    std::string isSuccess;      ///< "true" on success
    std::string transactionID;  ///< the store's id of this one purchase (empty when it sends none)
    void ReadFrom(const eng::Json& object) override;
};

/// The end of a share.
class ShareData : public ReflectData {
  public:
    std::string isSuccess;
    void ReadFrom(const eng::Json& object) override;
};

/// The end of a rewarded video or an interstitial.
class VideoData : public ReflectData {
  public:
    std::string tag;
    std::string isSuccess;
    void ReadFrom(const eng::Json& object) override;
};

/// Parses `text` (one JSON object) into T. None, with the reason in `error`, when it is not one.
template <class T>
std::optional<T> ReadJsonData(std::string_view text, std::string* error = nullptr) {
    eng::Json object = eng::ParseJson(text, /*allowExceptions=*/false);
    if (object.is_discarded() || !object.is_object()) {
        if (error)
            *error = object.is_discarded() ? "not JSON"
                                           : std::string("not a JSON object but ") + object.type_name();
        return std::nullopt;
    }
    T data;
    data.ReadFrom(object);
    return data;
}
