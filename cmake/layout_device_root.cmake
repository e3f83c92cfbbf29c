# Lays out the emulated reader's root: the files of data/device/ and the
# Liberation fonts and the fallback chain's faces under the names the
# runtime looks for. Run with
# -DSOURCE=<data/device> -DROOT=<folder> [-DGENERATED=<folder>].
cmake_minimum_required(VERSION 3.25)

foreach(dir ebrmain/fonts ebrmain/themes ebrmain/language/keyboard ebrmain/config ebrmain/bin
            mnt/ext1/system/config mnt/ext1/system/fonts mnt/ext1/system/state
            mnt/ext1/system/themes mnt/ext1/system/language/keyboard mnt/ext1/system/bin
            mnt/ext1/screens mnt/ext2 etc tmp)
  file(MAKE_DIRECTORY "${ROOT}/${dir}")
endforeach()

# Only copy what is new, so the user's changes to settings in the root
# (global.cfg written by the runtime) survive a rebuild.
function(lay_over from)
  if(NOT EXISTS "${from}")
    return()
  endif()
  file(GLOB_RECURSE files RELATIVE "${from}" "${from}/*")
  foreach(f ${files})
    if(NOT EXISTS "${ROOT}/${f}" OR "${from}/${f}" IS_NEWER_THAN "${ROOT}/${f}")
      get_filename_component(d "${ROOT}/${f}" DIRECTORY)
      file(MAKE_DIRECTORY "${d}")
      file(COPY_FILE "${from}/${f}" "${ROOT}/${f}")
    endif()
  endforeach()
endfunction()

lay_over("${SOURCE}")
# What the build made (-DGENERATED=<folder>, laid out as a root: sample
# music and books, the default theme).
if(DEFINED GENERATED)
  lay_over("${GENERATED}")
endif()

# Debian's file style -> the suffix of the name the runtime opens
# (LiberationSans-Regular.ttf -> LiberationSans.ttf, ...).
set(LIBERATION /usr/share/fonts/truetype/liberation)
set(STYLES      Regular Bold  Italic  BoldItalic)
set(SUFFIXES    "-"     -Bold -Italic -BoldItalic)
foreach(family Sans Mono Serif)
  foreach(i RANGE 3)
    list(GET STYLES ${i} style)
    list(GET SUFFIXES ${i} suffix)
    if(suffix STREQUAL "-")
      set(suffix "")
    endif()
    set(from "${LIBERATION}/Liberation${family}-${style}.ttf")
    if(EXISTS "${from}")
      file(COPY_FILE "${from}" "${ROOT}/ebrmain/fonts/Liberation${family}${suffix}.ttf" ONLY_IF_DIFFERENT)
    endif()
  endforeach()
endforeach()
foreach(required LiberationSans LiberationSans-Bold LiberationSans-Italic LiberationSans-BoldItalic
                 LiberationMono LiberationMono-Bold LiberationMono-Italic LiberationMono-BoldItalic)
  if(NOT EXISTS "${ROOT}/ebrmain/fonts/${required}.ttf")
    message(WARNING "${required}.ttf missing from ${LIBERATION}: install fonts-liberation")
  endif()
endforeach()

# The fallback chain's faces (the runtime's "fontfallbackmono" and
# "fontfallback" defaults), under the names the chain opens: a glyph the
# chosen font lacks is drawn from the first of them that has it. Only the
# few faces the chain names are copied (about 12 MB), so that an installed
# root stands alone without carrying whole font packages.
set(FALLBACK_FACES
  "dejavu/DejaVuSansMono.ttf=DejaVuSansMono"               # fonts-dejavu-core
  "dejavu/DejaVuSans.ttf=DejaVuSans"
  "noto/NotoSansArabic-Regular.ttf=NotoSansArabic"         # fonts-noto-core
  "noto/NotoSansHebrew-Regular.ttf=NotoSansHebrew"
  "droid/DroidSansFallbackFull.ttf=DroidSansFallbackFull"  # fonts-droid-fallback: CJK
  "baekmuk/dotum.ttf=BaekmukDotum"                         # fonts-baekmuk: Hangul syllables
  "ancient-scripts/Symbola_hint.ttf=Symbola")              # fonts-symbola: symbols, emoji
foreach(entry ${FALLBACK_FACES})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 from)
  list(GET parts 1 name)
  set(from "/usr/share/fonts/truetype/${from}")
  if(EXISTS "${from}")
    file(COPY_FILE "${from}" "${ROOT}/ebrmain/fonts/${name}.ttf" ONLY_IF_DIFFERENT)
  else()
    message(WARNING "${from} missing: the font fallback chain goes without ${name}")
  endif()
endforeach()
