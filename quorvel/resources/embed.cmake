# Writes OUT, a C++ file defining the bytes of the saver's images and sounds.
set(names)
set(body "#include \"quorvel_data.h\"\n\nnamespace {\n")
foreach(pair IN ITEMS "kIcon:images/quorvel.png" "kFeed:images/feed.png" "kPunish:images/punish.png"
        "kBegin:sounds/begin.wav" "kBirth:sounds/birth.wav" "kDeath:sounds/death.wav" "kOld:sounds/old.wav"
        "kExtinct:sounds/extinct.wav" "kFood:sounds/FOOD.wav" "kPunishSound:sounds/PUNISH.wav"
        "kSlurp:sounds/slurp.wav")
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 var)
  list(GET parts 1 file)
  file(READ ${DIR}/${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const std::uint8_t ${var}[] = {${bytes}};\n")
endforeach()
string(APPEND body "}  // namespace\n\n"
  "const std::span<const std::uint8_t> kQuorvelIcon(kIcon);\n"
  "const std::span<const std::uint8_t> kFeedCursor(kFeed);\n"
  "const std::span<const std::uint8_t> kPunishCursor(kPunish);\n"
  "const QuorvelSound kQuorvelSounds[8] = {{\"begin\", kBegin}, {\"birth\", kBirth}, {\"death\", kDeath},\n"
  "  {\"old\", kOld}, {\"extinct\", kExtinct}, {\"FOOD\", kFood}, {\"PUNISH\", kPunishSound}, {\"slurp\", kSlurp}};\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
