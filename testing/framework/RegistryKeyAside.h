// A registry key of the test prefix set aside for a test's time: its whole tree (subkeys and
// values) is kept in memory and removed, so that the test starts without it; when the object
// goes, whatever the test left under the path is removed and the tree is written back as it
// was. For keys the prefix's register step writes (the programs' install keys) that a test
// needs absent or written its own way.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Handles.h"

namespace tolq::testing {

class RegistryKeyAside {
 public:
  RegistryKeyAside(HKEY root, std::string path) : root_(root), path_(std::move(path)) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root_, path_.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
      return;
    tolq::UniqueRegKey key(opened);
    existed_ = true;
    ReadTree(key.get(), &kept_);
    EXPECT_EQ(RegDeleteTreeA(root_, path_.c_str()), ERROR_SUCCESS) << "cannot set aside " << path_;
    RegDeleteKeyA(root_, path_.c_str());
  }
  ~RegistryKeyAside() {
    RegDeleteTreeA(root_, path_.c_str());
    RegDeleteKeyA(root_, path_.c_str());
    if (existed_)
      WriteTree(root_, path_, kept_);
  }
  RegistryKeyAside(const RegistryKeyAside&) = delete;
  RegistryKeyAside& operator=(const RegistryKeyAside&) = delete;

  bool Existed() const { return existed_; }

 private:
  struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
  };
  struct Tree {
    std::vector<Value> values;
    std::vector<std::pair<std::string, Tree>> subkeys;
  };

  static void ReadTree(HKEY key, Tree* tree) {
    DWORD longestName = 0, longestValue = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                     &longestValue, nullptr, nullptr);
    for (DWORD index = 0;; ++index) {
      std::string name(longestName + 1, '\0');
      std::vector<BYTE> data(longestValue + 1);
      DWORD nameLength = static_cast<DWORD>(name.size());
      DWORD size = static_cast<DWORD>(data.size());
      DWORD type = REG_NONE;
      if (RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        break;
      name.resize(nameLength);
      data.resize(size);
      tree->values.push_back({name, type, data});
    }
    for (DWORD index = 0;; ++index) {
      char name[256] = {};
      DWORD length = sizeof name;
      if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      HKEY opened = nullptr;
      if (RegOpenKeyExA(key, name, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        continue;
      tolq::UniqueRegKey subkey(opened);
      tree->subkeys.emplace_back(name, Tree{});
      ReadTree(subkey.get(), &tree->subkeys.back().second);
    }
  }

  static void WriteTree(HKEY parent, const std::string& name, const Tree& tree) {
    HKEY created = nullptr;
    if (RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr) !=
        ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot restore " << name;
      return;
    }
    tolq::UniqueRegKey key(created);
    for (const Value& value : tree.values)
      RegSetValueExA(key.get(), value.name.c_str(), 0, value.type, value.data.data(),
                     static_cast<DWORD>(value.data.size()));
    for (const auto& [subName, subTree] : tree.subkeys)
      WriteTree(key.get(), subName, subTree);
  }

  HKEY root_;
  std::string path_;
  bool existed_ = false;
  Tree kept_;
};

}  // namespace tolq::testing
