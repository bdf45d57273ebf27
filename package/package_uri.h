// Part names and relationship targets: a name split once into folder and file name, with a
// kind saying whether it names a part inside the package or a link that leaves it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Any value other than kPart and kExternal makes a relationship to such a target unwritable.
enum class PackageUriKind : int32_t { kNotSet = -1, kPart = 0, kExternal = 1 };

// The TargetMode of a relationship; kUnset is accepted but cannot be written.
enum class TargetMode : int32_t { kUnset = -1, kExternal = 0, kInternal = 1 };

class PackageUri {
 public:
  PackageUri() = default;
  PackageUri(std::u16string_view name, PackageUriKind kind);

  // Sets the full name (an external name may get a scheme put in front) and splits the
  // name as given into folder and file name.
  void Assign(std::u16string_view name);
  void Assign(const char16_t* name) { Assign(name ? std::u16string_view(name) : std::u16string_view()); }

  const std::u16string& FullName() const noexcept { return m_fullName; }
  const std::u16string& FileName() const noexcept { return m_fileName; }
  const std::u16string& Folder() const noexcept { return m_folder; }
  PackageUriKind Kind() const noexcept { return m_kind; }

  // The full name without its leading "/" (the ZIP entry name of a part); empty when the
  // name is shorter than two characters or does not start with "/".
  std::u16string RelativeName() const;
  // The folder without its leading "/"; empty under the same conditions.
  std::u16string RelativeFolder() const;

 private:
  std::u16string m_fullName;
  std::u16string m_fileName;
  std::u16string m_folder;
  PackageUriKind m_kind = PackageUriKind::kNotSet;
};

// The Target text of a relationship from `source` to `target`: an internal target relative
// to the source's folder when it lies inside it, spaces written as "%20". Empty when the
// relationship cannot be written (no base folder, a target of another kind, an unset mode).
std::u16string FormatRelationshipTarget(const PackageUri& source, const PackageUri& target, TargetMode mode);

// Replaces every occurrence of `find` in `text`, left to right; inserted text is not rescanned.
void ReplaceAll(std::u16string_view find, std::u16string_view replacement, std::u16string& text);
