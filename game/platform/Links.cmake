# SPDX-License-Identifier: MIT
# Build settings for the links in game/platform/Links.h. Empty keeps the header's default.
set(MK_LINK_NAMES STORE_PAGE WEB_PAGE OTHER_APPS MAKER_SOCIAL_1 MAKER_SOCIAL_2
    PROMO_APP_0 PROMO_APP_1 PROMO_APP_2 PROMO_APP_3 REVIEW_PAGE SHARE_COMPOSER)
foreach(name IN LISTS MK_LINK_NAMES)
  set(MK_LINK_${name} "" CACHE STRING "Link ${name} of the game (empty: default of Links.h)")
  if(NOT MK_LINK_${name} STREQUAL "")
    target_compile_definitions(mk_game PUBLIC "MK_LINK_${name}=\"${MK_LINK_${name}}\"")
  endif()
endforeach()
# The browser page has no store page of its own: its review prompt leads to the web page.
if(EMSCRIPTEN AND MK_LINK_REVIEW_PAGE STREQUAL "")
  target_compile_definitions(mk_game PUBLIC "MK_LINK_REVIEW_PAGE=MK_LINK_WEB_PAGE")
endif()
