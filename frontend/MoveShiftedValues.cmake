# Edits the generated parser so that the two pushes onto its value stack
# move the value instead of copying it: the shifted token's value and the
# reduction's result are not read again after the push. The shift of the
# error token in recovery keeps its copy: the lookahead's value is shifted
# again later. Fails when the generator's text is not the one expected.
# cmake -DIN=generated.cpp -DOUT=edited.cpp -P MoveShiftedValues.cmake
file(READ ${IN} text)

set(shift_copy "  *++yyvsp = yylval;\n  YY_IGNORE_MAYBE_UNINITIALIZED_END\n\n  /* Discard the shifted token.  */")
set(shift_move "  *++yyvsp = std::move (yylval);\n  YY_IGNORE_MAYBE_UNINITIALIZED_END\n\n  /* Discard the shifted token.  */")
set(push_copy "  YYPOPSTACK (yylen);\n  yylen = 0;\n\n  *++yyvsp = yyval;\n")
set(push_move "  YYPOPSTACK (yylen);\n  yylen = 0;\n\n  *++yyvsp = std::move (yyval);\n")

foreach(pair shift push)
  string(FIND "${text}" "${${pair}_copy}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated parser: the ${pair} of a value is not where expected")
  endif()
  string(REPLACE "${${pair}_copy}" "${${pair}_move}" text "${text}")
endforeach()
file(WRITE ${OUT} "${text}")
