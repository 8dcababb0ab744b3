# The interface fonts are rendered at build time (tools/make-fonts) into the data folder's UI/Fonts, which
# git ignores, so that the client and the tests find them where the settings name them.

set(QV_FONT_DIR ${PROJECT_SOURCE_DIR}/data/UI/Fonts)
set(QV_FONT_FILES
    default.png tutorial.png
    bold.xml bold_0.png sans_14px.xml sans_14px_0.png sans_18px.xml sans_18px_0.png
    largeBold.xml largeBold_0.png labels_28px.xml labels_28px_0.png)
list(TRANSFORM QV_FONT_FILES PREPEND ${QV_FONT_DIR}/ OUTPUT_VARIABLE font_outputs)
add_custom_command(
    OUTPUT ${font_outputs}
    COMMAND ${PROJECT_SOURCE_DIR}/tools/make-fonts ${QV_FONT_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make-fonts
    COMMENT "Rendering the interface fonts"
    VERBATIM)
add_custom_target(qv_fonts ALL DEPENDS ${font_outputs})
