# The client's sounds are made at build time (tools/make-sounds) into the data folder's sound/, which git
# ignores, so that the client and the tests find them where the sound controller looks.

set(QV_SOUND_DIR ${PROJECT_SOURCE_DIR}/data/sound)
add_custom_command(
    OUTPUT ${QV_SOUND_DIR}/.made
    COMMAND ${PROJECT_SOURCE_DIR}/tools/make-sounds ${QV_SOUND_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-sounds
    COMMENT "Making the client's sounds"
    VERBATIM)
add_custom_target(qv_sounds ALL DEPENDS ${QV_SOUND_DIR}/.made)
