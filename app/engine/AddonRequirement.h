#pragma once
// The minimum manager version that an add-on requires ("minversion" of its definition element).
// The rule is for the reader of add-on install requests (Quarrios::CheckAddonsInstallFile), which
// may queue a requested add-on item only when its requirement is met. The manager builds no
// add-on items (the installation definition gives package items only), so that reader has
// nothing to offer the requested names to and only logs their list: no code of the program calls
// these functions yet, they are the rule ready for when add-on items exist.

#include <cstdint>

#include "core/YString.h"

class InstallItem;

// The "minversion" of the add-on's definition element, "15.00" when it has none (or no element).
YString GetMinVersion(const InstallItem& addon);

// The minimum version with everything but ASCII letters and digits removed
// (YString::KeepAcceptedCharacters with CharacterFilter::Alphanumeric), read as a decimal
// integer (an optional leading '-', then the digits up to the first non-digit; none: 0).
// "15.00" gives 1500. For display and logs; the requirement itself compares by parts.
int32_t GetRequiredVersionNumber(const InstallItem& addon);

// Whether the manager version (empty counts as "17.00") meets the add-on's minimum version: the
// minimum is not newer than it by IsNewerVersion, so "17.5" and "18" are not met by "17.00.00".
// Characters up to code 32 are ignored in both texts.
bool IsVersionRequirementMet(const InstallItem& addon, const YString& managerVersionText);
