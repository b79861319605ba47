# Edits the generated parser for speed. The two pushes onto its value stack
# move the value instead of copying it: the shifted token's value and the
# reduction's result are not read again after the push. The shift of the
# error token in recovery keeps its copy: the lookahead's value is shifted
# again later. A reduction whose action sets its value, and names that value
# nowhere else, skips the default copy of its first value, which the action
# would only overwrite: the action begins with the assignment, or makes it
# as one of its statements with nothing that could skip it. A reduction of one or more symbols
# without an action, or with a one-line action that neither names its value
# nor assigns or moves anything, leaves its first value where it lies, which
# is where its result goes. A lookahead token is translated to its symbol
# once, when it is read, not again in every state that consults it: no
# action changes the lookahead, and the one path that sets it to something
# other than a read token (a scanner error token, which becomes the
# undefined token) sets the symbol to match. A reduction that pops one or
# more symbols pushes its state without the checks for a full stack and for
# the final state: the stack is no deeper than before, and only a shift
# reaches that state. Fails when the generator's text is not the one
# expected.
# cmake -DIN=generated.cpp -DOUT=edited.cpp -P EditGeneratedParser.cmake
file(READ ${IN} text)

set(shift_copy "  *++yyvsp = yylval;\n  YY_IGNORE_MAYBE_UNINITIALIZED_END\n\n  /* Discard the shifted token.  */")
set(shift_move "  *++yyvsp = std::move (yylval);\n  YY_IGNORE_MAYBE_UNINITIALIZED_END\n\n  /* Discard the shifted token.  */")
set(push_copy "  YYPOPSTACK (yylen);\n  yylen = 0;\n\n  *++yyvsp = yyval;\n")
set(push_move "  YYPOPSTACK (yylen);\n\n  if (yyrule_value[yyn] == 2)\n    ++yyvsp;\n  else\n    *++yyvsp = std::move (yyval);\n")
set(goto_copy "               : yydefgoto[yylhs]);\n  }\n\n  goto yynewstate;\n")
set(goto_move "               : yydefgoto[yylhs]);\n  }\n\n  if (yylen != 0)\n    {\n      yylen = 0;\n      *++yyssp = YY_CAST (yy_state_t, yystate);\n      goto yybackup;\n    }\n  goto yynewstate;\n")

set(read_copy "      yychar = yylex (&yylval);\n    }\n\n  if (yychar <= TOK_YYEOF)\n")
set(read_move "      yychar = yylex (&yylval);\n\n  if (yychar <= TOK_YYEOF)\n")
set(error_copy "      yychar = TOK_YYUNDEF;\n      yytoken = YYSYMBOL_YYerror;\n      goto yyerrlab1;\n")
set(error_move "      yychar = TOK_YYUNDEF;\n      yytoken = YYSYMBOL_YYUNDEF;\n      goto yyerrlab1;\n")
set(translate_copy "      YY_SYMBOL_PRINT (\"Next token is\", yytoken, &yylval, &yylloc);\n    }\n")
set(translate_move "      YY_SYMBOL_PRINT (\"Next token is\", yytoken, &yylval, &yylloc);\n    }\n    }\n")

foreach(pair shift push goto read error translate)
  string(FIND "${text}" "${${pair}_copy}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated parser: the ${pair} is not where expected")
  endif()
  string(REPLACE "${${pair}_copy}" "${${pair}_move}" text "${text}")
endforeach()
# The actions that set their value: a one-line action that names yyval only
# in an assignment, its first statement or a statement of an action without
# a condition or loop. They are found in a copy without the characters that
# would split or group a list.
string(REPLACE ";" "@" scan "${text}")
string(REPLACE "[" "<" scan "${scan}")
string(REPLACE "]" ">" scan "${scan}")
string(REGEX MATCHALL "\n  case [0-9]+: [^\n]*\n#line [^\n]*\n[^\n]*\n#line " actions "${scan}")
set(sets_first "")
set(keeps_first "")
foreach(action IN LISTS actions)
  string(REGEX MATCH "case ([0-9]+):" ignored "${action}")
  set(rule ${CMAKE_MATCH_1})
  string(REGEX MATCH "\n[^\n]*\n#line $" body "${action}")
  string(REGEX MATCHALL "yyval" names "${body}")
  list(LENGTH names count)
  if(count EQUAL 1 AND (body MATCHES "^\n *\\{ yyval = " OR
      (body MATCHES "(\\{|@) yyval = " AND NOT body MATCHES "if |if\\(|\\?|for |while|switch|&&|\\|\\|")))
    list(APPEND sets_first ${rule})
  elseif(count EQUAL 0 AND NOT body MATCHES "=|move")
    list(APPEND keeps_first ${rule})
  endif()
endforeach()
# The rules with an action, and the number of symbols of every rule.
string(REGEX MATCHALL "\n  case [0-9]+: /\\*" cases "${text}")
set(with_action "")
foreach(case IN LISTS cases)
  string(REGEX MATCH "[0-9]+" rule "${case}")
  list(APPEND with_action ${rule})
endforeach()
string(REGEX MATCH "yyr2\\[\\] =[^{]*{([^}]*)}" ignored "${text}")
string(REGEX REPLACE "[ \n]" "" lengths "${CMAKE_MATCH_1}")
string(REPLACE "," ";" lengths "${lengths}")
string(REGEX MATCH "#define YYNRULES +([0-9]+)" ignored "${text}")
set(rules ${CMAKE_MATCH_1})
list(LENGTH sets_first found)
list(LENGTH lengths length_count)
math(EXPR expected_lengths "${rules} + 1")
if(rules STREQUAL "" OR found EQUAL 0 OR NOT length_count EQUAL expected_lengths)
  message(FATAL_ERROR "generated parser: no action that sets its value first, or no rule lengths")
endif()
# 0: the default copy of the first value; 1: the action sets the value
# first; 2: the first value stays in place.
set(table "")
foreach(rule RANGE ${rules})
  list(GET lengths ${rule} length)
  list(FIND sets_first ${rule} sets)
  list(FIND with_action ${rule} acts)
  list(FIND keeps_first ${rule} keeps)
  if(NOT sets EQUAL -1)
    string(APPEND table "1,")
  elseif((acts EQUAL -1 OR NOT keeps EQUAL -1) AND rule GREATER 0 AND length GREATER 0)
    string(APPEND table "2,")
  else()
    string(APPEND table "0,")
  endif()
endforeach()

set(copy "  yyval = yyvsp[1-yylen];\n")
set(skip "  if (yyrule_value[yyn] == 0)\n    yyval = yyvsp[1-yylen];\n")
set(parser "\nint\nyyparse (void)\n")
set(parser_with_table "\n/* By rule: how its value is made.  */\nstatic const unsigned char yyrule_value[] = {${table}};\n\nint\nyyparse (void)\n")
foreach(pair copy parser)
  string(FIND "${text}" "${${pair}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated parser: the ${pair} is not where expected")
  endif()
endforeach()
string(REPLACE "${copy}" "${skip}" text "${text}")
string(REPLACE "${parser}" "${parser_with_table}" text "${text}")
file(WRITE ${OUT} "${text}")
