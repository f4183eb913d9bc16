#pragma once
// PaidIds: every purchase transaction ever paid, as the player record keeps them. Each id is kept
// as a fixed-size digest ("d:" and 32 hex digits of a 128-bit FNV-1a hash), never dropped, so a
// transaction paid once is never paid again however long ago or however many purchases came
// after, and a huge id costs no more room than a short one. Notes of older versions ({"id",
// "at"} objects or plain id texts) read as the digests of their ids.
//
//   PaidIds paid(user.GetInfo<std::string>("creditedPurchases"));
//   if (!paid.Contains(id)) { ...pay...; paid.Add(id); user.SetInfo("creditedPurchases", paid.Text()); }
#include <set>
#include <string>
#include <string_view>
#include <vector>

class PaidIds {
  public:
    /// `recordText`: the JSON text of the list as the record holds it ("" for none; anything
    /// else that is not a list reads as none).
    explicit PaidIds(std::string_view recordText);
    /// The digest an id is kept as.
    static std::string Digest(std::string_view id);

    bool Contains(std::string_view id) const;
    void Add(std::string_view id);
    size_t size() const { return order_.size(); }
    /// The JSON text of the list of digests, in the order paid.
    std::string Text() const;

  private:
    std::vector<std::string> order_;
    std::set<std::string> known_;
    void AddDigest(std::string digest);
};
