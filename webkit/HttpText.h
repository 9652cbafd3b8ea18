#pragma once

// The text routines of the web toolkit: address parts, request header tidying
// and cookie handling. All are pure functions over GBK texts that cannot fail.
#include "CookieText.h"
#include "HeaderText.h"
#include "UrlParts.h"
