#pragma once

// The list tools compare lines with one collator of ICU's default locale,
// created on first use and kept. A test that changes the default locale
// (icu::Locale::setDefault) calls this so that the next comparison picks it up.
void ResetDefaultCollator();
