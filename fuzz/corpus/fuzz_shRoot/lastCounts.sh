setenv ZQ_ROOT '/a'
setenv  ZQ_ROOT /b
setenv ZQ_ROOT
  setenv ZQ_ROOT /c  
